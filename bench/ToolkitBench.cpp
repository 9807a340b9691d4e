// Painting a dialog of 1127 x 740 design pixels holding 200 controls of five kinds (push,
// check, combo, tab and small buttons), each with a skin picture and a text, at screen
// scales 1.0, 1.5 and 2.0:
//   DialogRepaint: the toolkit's whole-window paint through the window's buffer (invalidate
//                  everything, paint now);
//   RawCairo:      the same pictures and texts drawn with plain cairo and Pango in the same
//                  run: fill, every picture stretched with the good filter, every text through
//                  a Pango layout made once and kept (the reference);
//   HoverRepaint:  one control invalidated and painted, as after a hover;
//   HoverMove:     the pointer moved between two controls: routing through all 200 controls
//                  and the paint of the two it changed.
// Goal: DialogRepaint within 1.3 times RawCairo; HoverRepaint under 0.2 ms.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <pango/pangocairo.h>
#include <string>
#include <vector>

namespace {

using namespace zelkor9;

constexpr int kDesignWidth = 1127;
constexpr int kDesignHeight = 740;
constexpr int kColumns = 10;
constexpr int kRows = 20;
// 1127 / 10 = 112 and 740 / 20 = 37 design pixels. The widest kind (110) and the tallest (30) both
// fit, so cells never overlap at design size.
constexpr int kCellWidth = kDesignWidth / kColumns;
constexpr int kCellHeight = kDesignHeight / kRows;
constexpr Rgb kBackground{31, 31, 31};
constexpr Rgb kText{180, 180, 180};

// Each kind at its picture's size, as dialogs lay them out (upscaled at 1.5 and 2.0).
struct Kind {
    const char* image;
    const char* over;
    const char* down;
    int width;
    int height;
};
// Indexed by i % 5. With ten columns, column c always holds kind c % 5, so for example columns 0
// and 5 both hold kind 0.
constexpr std::array<Kind, 5> kKinds{
    {{"skins/button2_nr.png", "skins/button2_ov.png", "", 69, 20},
     {"skins/1000hz_nr.png", "skins/1000hz_ov.png", "skins/1000hz_dn.png", 56, 24},
     {"skins/500hz_nr.png", "skins/500hz_ov.png", "", 56, 24},
     {"skins/profile_slot_nr.png", "skins/profile_slot_ov.png", "skins/profile_slot_check.png", 110,
      30},
     {"skins/add_nr.png", "skins/add_ov.png", "", 52, 22}}};

// Every third index gets the short text and the others a longer one. The bytes are ASCII, so
// widening each one gives the UTF-16 text: index 57 gives "Left click" and 58 gives "Button 58
// function".
std::u16string TextOf(int i) {
    const std::string text =
        i % 3 == 0 ? "Left click" : "Button " + std::to_string(i) + " function";
    return {text.begin(), text.end()};
}

// The column is i % 10, the row is i / 10 and the size comes from the kind. Index 57 is kind 2 in
// column 7, row 5, so ScaledRect receives the corners (785, 187) and (841, 211).
Rect CellRect(int i) {
    const Kind& kind = kKinds[static_cast<size_t>(i % 5)];
    const int x = (i % kColumns) * kCellWidth + 1;
    const int y = (i / kColumns) * kCellHeight + 2;
    return ScaledRect(x, y, x + kind.width, y + kind.height);
}

class BenchDlg : public CDlgBase {
public:
    explicit BenchDlg(WindowSystem& system) : CDlgBase(system, kMainTemplate, nullptr) {
        // The design size goes through Scaled, and this runs after Scene has set ScreenScale.
        SetDesignSize(Scaled(kDesignWidth), Scaled(kDesignHeight));
    }

protected:
    void InitControls(const Rect&) override {
        // Control ids run from 5000 to 5199, one per cell. The switch on i % 5 picks the same kind
        // that CellRect used for the rectangle.
        for (int i = 0; i < kColumns * kRows; ++i) {
            const Kind& kind = kKinds[static_cast<size_t>(i % 5)];
            const unsigned id = 5000u + static_cast<unsigned>(i);
            const Rect r = CellRect(i);
            switch (i % 5) {
            // Kinds 0 and 4 become image buttons with only a normal and an over picture.
            case 0:
            case 4: {
                auto* b = Add<CImageButton>(0, id, r, TextOf(i), TextFormat::Center);
                b->LoadImages(kind.image, kind.over);
                break;
            }
            case 1: {
                auto* c = Add<CCheckButton>(0, id, r, TextOf(i), TextFormat::Center);
                c->LoadImages(kind.image, kind.over, kind.down);
                break;
            }
            case 2: {
                // The combo's text goes in its last argument, with an empty caption in the text
                // position; 1028u is passed as it stands.
                auto* c =
                    Add<CComboButton>(0, 1028u, id, r, u"", TextFormat::Center, 1, 1, 0, TextOf(i));
                c->LoadImages(kind.image, kind.over);
                break;
            }
            default: {
                auto* t = Add<CTabControl>(0, id, r, TextOf(i), TextFormat::Center);
                // The tab receives its down picture for both of its last two image slots.
                t->LoadImages(kind.image, kind.over, kind.down, kind.down);
                break;
            }
            }
        }
    }
    void DrawWindow(Canvas& dc, const Rect& client) override {
        // The background is drawn first and the controls over it; in the reverse order the
        // background would cover them.
        DrawBackground(dc, client);
        DrawControls(dc, client);
    }
};

struct Scene {
    explicit Scene(int tenths) {
        // ResetUiState comes first, so each run starts from the same globals. ScreenScale is then
        // set before any Scaled call, including the font height and the dialog's design size.
        ResetUiState();
        ScreenScale = static_cast<float>(tenths) / 10.0f;
        ControlFontHeight = Scaled(16);
        SkinImage::SetRoot(ZELKOR9_BENCH_APP_DIR);
        dialog = std::make_unique<BenchDlg>(screen);
        dialog->Create();
        dialog->SetBackground(Image()); // keeps the plain background colour
        // The first paint happens here, so the repaint benchmarks time only repaints while
        // FirstPaint counts it.
        screen.PaintPending();
    }
    ~Scene() {
        // The dialog is destroyed first, while its window system and loop still exist, and the
        // loop's pending tasks are then run before the loop itself is destroyed.
        dialog.reset();
        loop.RunPending();
    }
    ManualEventLoop loop;
    HeadlessWindowSystem screen{loop};
    std::unique_ptr<BenchDlg> dialog;
};

void DialogRepaint(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Window& window = *scene.dialog->GetWindow();
    for (auto _ : state) {
        // Invalidating the whole window before Update makes every iteration a full paint through
        // the window's buffer.
        window.InvalidateAll();
        window.Update();
        benchmark::ClobberMemory();
    }
}

void RawCairo(benchmark::State& state) {
    // There is no Scene here, so the UI globals are reset and the scale is set by hand.
    ResetUiState();
    ScreenScale = static_cast<float>(state.range(0)) / 10.0f;
    const Font font = Font::Create("Tahoma", Scaled(16));
    Canvas frame(Scaled(kDesignWidth), Scaled(kDesignHeight));
    cairo_t* cr = frame.Context();
    const std::string root = ZELKOR9_BENCH_APP_DIR;
    std::array<Image, 5> images;
    for (size_t k = 0; k < kKinds.size(); ++k) {
        // One picture per kind is loaded straight from disk. Item i later uses images[i % 5], the
        // same kind that CellRect gave its rectangle.
        images[k] = Image::Load(root + "/" + kKinds[k].image);
    }
    struct Item {
        Rect rect;
        PangoLayout* layout;
        int textTop;
    };
    std::vector<Item> items;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const Rect r = CellRect(i);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font.Description());
        // Pango widths are in Pango units, so the pixel width is multiplied by PANGO_SCALE; text
        // wider than that is cut with an ellipsis at the end.
        pango_layout_set_width(layout, r.Width() * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        const std::u16string text = TextOf(i);
        pango_layout_set_text(layout, std::string(text.begin(), text.end()).c_str(), -1);
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        // The text's top is centred vertically once, here: a 24-pixel-high rectangle and a
        // 16-pixel-high layout put it 4 pixels below the top.
        items.push_back({r, layout, r.top + (r.Height() - height) / 2});
    }
    for (auto _ : state) {
        cairo_set_source_rgb(cr, kBackground.r / 255.0, kBackground.g / 255.0,
                             kBackground.b / 255.0);
        cairo_paint(cr);
        for (size_t i = 0; i < items.size(); ++i) {
            const Image& image = images[i % images.size()];
            const Rect& r = items[i].rect;
            cairo_save(cr);
            cairo_translate(cr, r.left, r.top);
            // The factors map the picture's own size onto the rectangle, so a 56-pixel-wide
            // picture filling an 84-pixel-wide rectangle is drawn at 1.5.
            cairo_scale(cr, static_cast<double>(r.Width()) / image.Width(),
                        static_cast<double>(r.Height()) / image.Height());
            cairo_set_source_surface(cr, image.Surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_rectangle(cr, 0, 0, image.Width(), image.Height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        for (const Item& item : items) {
            cairo_set_source_rgb(cr, kText.r / 255.0, kText.g / 255.0, kText.b / 255.0);
            cairo_move_to(cr, item.rect.left, item.textTop);
            pango_cairo_show_layout(cr, item.layout);
        }
        cairo_surface_flush(frame.Surface());
        benchmark::ClobberMemory();
    }
    // The layouts made by pango_cairo_create_layout are held only here, so each one is released
    // after the timed loop.
    for (const Item& item : items) {
        g_object_unref(item.layout);
    }
}

void HoverRepaint(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    Window& window = *scene.dialog->GetWindow();
    const Rect hovered = CellRect(57);
    for (auto _ : state) {
        // Only cell 57's rectangle is invalidated, so Update repaints just that area.
        window.Invalidate(hovered);
        window.Update();
        benchmark::ClobberMemory();
    }
}

void HoverMove(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const Rect bounds = scene.dialog->GetWindow()->Bounds();
    const Rect a = CellRect(57);
    const Rect b = CellRect(58);
    // Cell rectangles are offset by the window's bounds to give pointer positions, 4 pixels in
    // from each cell's top-left corner so that the point falls inside the control.
    const Point pa{bounds.left + a.left + 4, bounds.top + a.top + 4};
    const Point pb{bounds.left + b.left + 4, bounds.top + b.top + 4};
    bool flip = false;
    for (auto _ : state) {
        // The first move goes to cell 58 and each later move swaps cells, so every iteration
        // leaves one control and enters the other.
        scene.screen.MoveMouse(flip ? pa : pb);
        // PaintPending paints whatever the move invalidated, so the routing and the painting are
        // timed together.
        scene.screen.PaintPending();
        flip = !flip;
        benchmark::ClobberMemory();
    }
}

// Building the dialog (images decoded) and its first paint (every picture scaled once).
void FirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        // Each iteration builds, first-paints and destroys a whole Scene, so the teardown is timed
        // as well.
        Scene scene(static_cast<int>(state.range(0)));
        benchmark::ClobberMemory();
    }
}

// The argument is the scale in tenths: 10, 15 and 20 give 1.0, 1.5 and 2.0.
BENCHMARK(FirstPaint)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(RawCairo)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(DialogRepaint)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(HoverRepaint)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(HoverMove)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
