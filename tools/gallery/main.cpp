// zelkor9-gallery: every control kind of the skinned toolkit in every look, and the
// button-function menu.
//
//   zelkor9-gallery                      a window on the desktop to try (GTK)
//   zelkor9-gallery --scale 1.5          ... at a given screen scale instead of the screen's
//   zelkor9-gallery --quit-after 3000    ... that closes itself after 3 s
//   zelkor9-gallery --screenshot FILE    ... that photographs the screen once shown, checks
//                                        that it shows what the gallery painted, and ends
//   zelkor9-gallery --headless OUT_DIR   gallery-1.0.png, gallery-1.5.png, gallery-2.0.png
//   --app-dir DIR                        the folder holding skins/ and config/
#include "platform/gfx/Canvas.h"
#include "platform/loop/GLibEventLoop.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/paths/Paths.h"
#include "platform/window/GtkWindowSystem.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "text/TextTable.h"
#include "tools/gallery/GalleryDlg.h"
#include "ui/toolkit/CComboPopup.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

using namespace zelkor9;
namespace fs = std::filesystem;

// Settings parsed from the command line. headlessDir picks the run mode in main, and scale only
// matters on the desktop because headless runs cycle through fixed scales. A quitAfterMs of 0
// leaves the closing timer off.
struct Options {
    fs::path appDir;
    std::optional<fs::path> headlessDir;
    std::optional<float> scale;
    unsigned quitAfterMs = 0;
    std::optional<fs::path> screenshot;
};

void Usage() {
    std::fputs("usage: zelkor9-gallery [--app-dir DIR] [--scale 1|1.5|2] [--quit-after MS]\n"
               "       zelkor9-gallery [--app-dir DIR] [--scale S] --screenshot FILE\n"
               "       zelkor9-gallery [--app-dir DIR] --headless OUT_DIR\n",
               stderr);
}

// Walks argv left to right, and each option consumes the next argument. An unknown flag, an option
// given last without its value, or a scale other than 1, 1.0, 1.5, 2 or 2.0 fails the whole parse.
// A repeated option keeps its last value, and appDir starts as DefaultAppDir() when not given.
std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    options.appDir = DefaultAppDir();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless" && hasValue) {
            options.headlessDir = fs::path(argv[++i]);
        } else if (arg == "--app-dir" && hasValue) {
            options.appDir = AsFolder(argv[++i]);
        } else if (arg == "--scale" && hasValue) {
            const std::string_view value = argv[++i];
            if (value == "1" || value == "1.0") {
                options.scale = 1.0f;
            } else if (value == "1.5") {
                options.scale = 1.5f;
            } else if (value == "2" || value == "2.0") {
                options.scale = 2.0f;
            } else {
                return std::nullopt;
            }
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = fs::path(argv[++i]);
        } else if (arg == "--quit-after" && hasValue) {
            // strtoul without an end check reads text that is not a number as 0, which leaves the
            // quit timer off. "3000" gives 3000 ms.
            options.quitAfterMs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// The English texts, read the way the program reads a language: from a data folder whose
// Lan.txt is the shipped English file.
bool LoadEnglish(const fs::path& appDir, float scale, TextTable& texts) {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must live in a writable
    // std::string. The fresh folder holds only the copied English file under the name LoadLanguage
    // reads.
    std::string pattern = (fs::temp_directory_path() / "zelkor9-gallery-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    const fs::path dataDir = pattern;
    std::error_code error;
    // Errors from creating the folder and copying the file land in `error` and are not checked. A
    // failure then shows up only through what LoadLanguage reports.
    fs::create_directories(dataDir / "config", error);
    fs::copy_file(appDir / "config" / "Lan_EN.txt", dataDir / "config" / "Lan.txt", error);
    ControlFont font;
    const LanguageLoad load = LoadLanguage(dataDir, scale, texts, font);
    // The temporary folder is removed before either result is returned.
    fs::remove_all(dataDir, error);
    // The control font is installed only after a successful load, so a failed load leaves the
    // current font in place.
    if (load.loaded) {
        SetControlFont(font);
    }
    return load.loaded;
}

// Renders the gallery once per fixed scale into PNG files without a display. Each pass resets the
// shared UI state and sets the global ScreenScale before building texts and the dialog, so each
// pass starts from a clean state at its own scale. The first failure to create the window or write
// a file ends the run with 1, and later scales are skipped.
int RunHeadless(const Options& options) {
    std::error_code error;
    fs::create_directories(*options.headlessDir, error);
    constexpr std::array<std::pair<float, const char*>, 3> kScales{
        {{1.0f, "gallery-1.0.png"}, {1.5f, "gallery-1.5.png"}, {2.0f, "gallery-2.0.png"}}};
    for (const auto& [scale, name] : kScales) {
        ResetUiState();
        ScreenScale = scale;
        TextTable texts;
        // A missing language file is only reported; the gallery is still created and saved.
        if (!LoadEnglish(options.appDir, scale, texts)) {
            std::fprintf(stderr, "zelkor9-gallery: no language file in %s\n",
                         (options.appDir / "config").c_str());
        }
        // Each scale gets its own loop and headless screen. The inner block destroys the dialog
        // before loop.RunPending() runs, while the loop outlives it.
        ManualEventLoop loop;
        HeadlessWindowSystem screen(loop);
        {
            GalleryDlg gallery(screen, texts);
            if (!gallery.Create()) {
                std::fputs("zelkor9-gallery: cannot make the window\n", stderr);
                return 1;
            }
            gallery.OpenShowcaseMenu();
            CComboPopup* menu = gallery.Menu();
            if (menu != nullptr && menu->GetWindow() != nullptr) {
                // The pointer rests on the first submenu item.
                const Rect item = menu->Items()[5].rect;
                screen.MoveMouse(menu->GetWindow()->ClientToScreen(
                    {(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
            }
            // Pending paints are flushed so the snapshot shows the open menu and the hovered item.
            screen.PaintPending();
            Canvas picture = screen.Snapshot(*gallery.GetWindow());
            // The popup is a separate window, so its snapshot is pasted at its offset from the
            // dialog: a popup at screen (1000, 150) over a dialog at (50, 50) lands at (950, 100).
            if (menu != nullptr && menu->GetWindow() != nullptr) {
                const Rect dialog = gallery.GetWindow()->Bounds();
                const Rect popup = menu->GetWindow()->Bounds();
                picture.Copy(screen.Snapshot(*menu->GetWindow()),
                             {popup.left - dialog.left, popup.top - dialog.top});
            }
            const fs::path out = *options.headlessDir / name;
            if (!picture.SavePng(out.string())) {
                std::fprintf(stderr, "zelkor9-gallery: cannot write %s\n", out.c_str());
                return 1;
            }
            std::printf("%s (%d x %d)\n", out.c_str(), picture.Width(), picture.Height());
            gallery.DestroyWindow();
        }
        loop.RunPending();
    }
    return 0;
}

// Photographs the screen into `file` and compares the gallery's area with a paint of its own,
// away from the menu: true when (nearly) every sampled pixel agrees.
bool CheckScreenshot(GalleryDlg& gallery, const fs::path& file) {
    // Grabs the whole root window, and the PNG is saved only for inspection, with its result
    // unchecked.
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot == nullptr) {
        std::fputs("zelkor9-gallery: no screenshot\n", stderr);
        return false;
    }
    gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
    const Rect dialog = gallery.GetWindow()->Bounds();
    Canvas reference(dialog.Width(), dialog.Height());
    // The reference is the dialog's own paint at dialog size, so reference pixel (x, y) matches
    // screen point (dialog.left+x, dialog.top+y).
    gallery.OnPaint(reference, reference.Bounds());
    Rect menu;
    if (const CComboPopup* popup = gallery.Menu(); popup != nullptr && popup->GetWindow()) {
        menu = popup->GetWindow()->Bounds();
    }
    const int width = gdk_pixbuf_get_width(shot);
    const int height = gdk_pixbuf_get_height(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int sampled = 0;
    int wrong = 0;
    // Every 7th pixel is sampled, starting 2 in from the dialog's corner; a 1127 x 740 dialog
    // gives 161 x 106 = 17066 points. Points off the screenshot or under the popup are skipped,
    // because the reference holds no menu.
    for (int y = 2; y < dialog.Height(); y += 7) {
        for (int x = 2; x < dialog.Width(); x += 7) {
            const Point at{dialog.left + x, dialog.top + y};
            if (at.x >= width || at.y >= height || menu.Contains(at)) {
                continue;
            }
            // The pixbuf is addressed by row stride and channel count. Its first three bytes per
            // pixel are red, green and blue, with any alpha after them.
            const guchar* p = pixels + at.y * stride + at.x * channels;
            const std::optional<Rgb> want = reference.GetPixel(x, y);
            ++sampled;
            // A pixel with no reference colour, or any channel more than 8 away, counts as wrong.
            if (!want || std::abs(p[0] - want->r) > 8 || std::abs(p[1] - want->g) > 8 ||
                std::abs(p[2] - want->b) > 8) {
                ++wrong;
            }
        }
    }
    g_object_unref(shot);
    std::printf("%s: %d of %d sampled pixels differ from the gallery's own paint\n", file.c_str(),
                wrong, sampled);
    // The check passes when at most 1% of samples differ: with 17066 samples, 170 may be wrong and
    // 171 fail. No samples at all is a failure.
    return sampled > 0 && wrong * 100 <= sampled;
}

// Runs the gallery modally on a GTK display. The scale comes from the display unless --scale
// overrides it, and it is set before the texts load at that scale. Opening the menu is posted to
// the loop instead of called directly, so it runs once DoModal is turning the loop.
int RunOnDesktop(const Options& options) {
    GLibEventLoop loop;
    std::unique_ptr<WindowSystem> system = CreateGtkWindowSystem(loop);
    if (system == nullptr) {
        std::fputs("zelkor9-gallery: no display (try --headless OUT_DIR)\n", stderr);
        return 1;
    }
    InitScreenScale(*system);
    if (options.scale) {
        ScreenScale = *options.scale;
    }
    TextTable texts;
    // The load result is ignored here, and the gallery opens even without texts.
    LoadEnglish(options.appDir, ScreenScale, texts);
    GalleryDlg gallery(*system, texts);
    loop.Post([&gallery] { gallery.OpenShowcaseMenu(); });
    if (options.quitAfterMs > 0) {
        loop.SetTimer(
            &gallery, 1, options.quitAfterMs, [&gallery] { gallery.EndDialog(CDlgBase::kIdOk); },
            TimerMode::OneShot);
    }
    // Stays true unless the screenshot check runs and fails, so without --screenshot the exit code
    // is 0. The check waits 1500 ms, then closes the dialog through the same EndDialog path as
    // --quit-after, under a different timer id.
    bool shown = true;
    if (options.screenshot) {
        // Time for the X server to map and draw the windows.
        loop.SetTimer(
            &gallery, 2, 1500,
            [&] {
                // The lambda captures gallery, options and shown by reference; all of them live
                // until DoModal returns.
                shown = CheckScreenshot(gallery, *options.screenshot);
                gallery.EndDialog(CDlgBase::kIdOk);
            },
            TimerMode::OneShot);
    }
    gallery.DoModal();
    return shown ? 0 : 1;
}

} // namespace

// Exit codes are 2 for bad arguments, 1 for a failure inside a mode, and 0 otherwise. The skin
// root is set from the app folder before either mode creates any control.
int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    SkinImage::SetRoot(options->appDir);
    return options->headlessDir ? RunHeadless(*options) : RunOnDesktop(*options);
}
