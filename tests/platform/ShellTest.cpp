// The desktop services: file dialog rules, "open" targets, the mouse settings lookup, the
// scripted backend, and the GTK backend (programs started without a shell; the file
// chooser driven on a private X server, skipped where Xvfb is missing).
#include "platform/shell/FileDialogRules.h"
#include "platform/shell/GtkShell.h"
#include "platform/shell/MouseSettings.h"
#include "platform/shell/OpenTarget.h"
#include "platform/shell/ScriptedShell.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelkor9 {
namespace {

using Strings = std::vector<std::string>;

// No error check; a failed write shows up later as a missing or empty file in an assertion.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string ReadText(const std::filesystem::path& path) {
    // Raw bytes turned into a string, so a file with NUL bytes is read whole.
    const std::vector<uint8_t> bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A shell script at `path` that writes its folder and arguments, one a line, to `log`.
void WriteLoggingScript(const std::filesystem::path& path, const std::filesystem::path& log) {
    // The script writes log.part and then renames it onto log, so the log only appears complete
    // and AwaitText never reads half a file.
    WriteText(path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                        log.string() + ".part'\nmv '" + log.string() + ".part' '" + log.string() +
                        "'\n");
    ::chmod(path.c_str(), 0755);
}

// The file's text once it exists (programs are started without waiting for them).
std::string AwaitText(const std::filesystem::path& path, int ms = 5000) {
    // Polls every 10 ms, up to 5 seconds by default.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 10);
    }
    // Reads even after the deadline, so a program that never ran fails the comparison instead of
    // the wait.
    return ReadText(path);
}

TEST(FileFilter, ParsesTheDialogFilterText) {
    struct Case {
        std::string text;
        std::vector<FileFilter> expected;
    };
    // Pairs of description and patterns separated by '|' and ended by "||"; patterns split at ';',
    // trimmed, empty ones dropped, so "*.png; *.bmp ;;*.ico" gives three. Text after the first
    // "||" is ignored; a blank description or an all-blank pattern list gives no filters at all,
    // while a trailing description with no patterns after a complete pair is dropped and the pair
    // kept.
    const std::vector<Case> cases{
        {"psf file(*.psf)|*.psf||", {{"psf file(*.psf)", {"*.psf"}}}},
        {"mkf file(*.mkf)|*.mkf||", {{"mkf file(*.mkf)", {"*.mkf"}}}},
        {"Images|*.png; *.bmp ;;*.ico|All|*.*||",
         {{"Images", {"*.png", "*.bmp", "*.ico"}}, {"All", {"*.*"}}}},
        {"exe file(*.exe)|*.exe", {{"exe file(*.exe)", {"*.exe"}}}},
        {"a|*.a||b|*.b||", {{"a", {"*.a"}}}},
        {"", {}},
        {"||", {}},
        {"|*.psf||", {}},
        {"psf file", {}},
        {"psf file|", {}},
        {"psf file| ; |next|*.n||", {}},
        {"one|*.1|two", {{"one", {"*.1"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFileFilter(c.text), c.expected) << c.text;
    }
}

TEST(FileFilter, PatternsMatchEitherCase) {
    // Each letter becomes a bracket of both cases, so the resulting filter matches names such as
    // OLD.PSF; '*', '.', digits, bracket expressions (with a leading ']' or '!'), an escaped
    // character and an unclosed '[' are copied as they stand.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"*.psf", "*.[pP][sS][fF]"},
        {"AllMacroKey.mbf", "[aA][lL][lL][mM][aA][cC][rR][oO][kK][eE][yY].[mM][bB][fF]"},
        {"*.*", "*.*"},
        {"file[0-9].x", "[fF][iI][lL][eE][0-9].[xX]"},
        {"[]a].b", "[]a].[bB]"},
        {"[!x]y", "[!x][yY]"},
        {"a[b", "[aA][[bB]"},
        {"\\*q", "\\*[qQ]"},
    };
    for (const auto& [pattern, expected] : cases) {
        EXPECT_EQ(CaseInsensitiveGlob(pattern), expected) << pattern;
    }
}

TEST(FileDialogRules, DefaultExtensionOnlyForNamesWithoutOne) {
    // The extension is added only when the last component has none: a dot in a folder name does
    // not count, a name that is only ".psf" or ends in '.' is left as it is, a leading '.' in the
    // extension is not doubled, and an empty extension changes nothing.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"/d/profile", "psf", "/d/profile.psf"},
        {"/d/profile", ".psf", "/d/profile.psf"},
        {"/d/profile.psf", "psf", "/d/profile.psf"},
        {"/d/profile.txt", "psf", "/d/profile.txt"},
        {"/d/.psf", "psf", "/d/.psf"},
        {"/d/name.", "psf", "/d/name."},
        {"/d.x/profile", "psf", "/d.x/profile.psf"},
        {"/d/profile", "", "/d/profile"},
    };
    for (const auto& [chosen, extension, expected] : cases) {
        EXPECT_EQ(WithDefaultExtension(chosen, extension), expected) << chosen << " " << extension;
    }

    test::TempDir dir;
    WriteText(dir / "exported.mkf", "x");
    WriteText(dir / "plain", "x");
    // A missing path whose name plus the extension exists resolves to that file; otherwise the
    // path comes back unchanged, also when neither exists.
    EXPECT_EQ(ResolveOpenedFile(dir / "exported", "mkf"), dir / "exported.mkf");
    EXPECT_EQ(ResolveOpenedFile(dir / "plain", "mkf"), dir / "plain");
    EXPECT_EQ(ResolveOpenedFile(dir / "missing", "mkf"), dir / "missing");

    // '/' and the newline each become '_', keeping the result one name inside one folder; spaces
    // stay.
    EXPECT_EQ(SafeFileName("Fire/Run\n.mkf"), "Fire_Run_.mkf");
    EXPECT_EQ(SafeFileName("Macro 1.mkf"), "Macro 1.mkf");
}

TEST(OpenTarget, ClassifiesWhatOpenIsAsked) {
    test::TempDir dir;
    // An executable whose name holds a shell separator must still classify as a program by its
    // full path.
    const std::filesystem::path program = dir / "tool; touch pwned";
    WriteText(program, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const std::filesystem::path document = dir / "notes.txt";
    WriteText(document, "x");

    using Kind = OpenTarget::Kind;
    const std::vector<std::pair<std::string, OpenTarget>> cases{
        {"https://example.com/a?b=c", {Kind::Uri, "https://example.com/a?b=c"}},
        {"  mailto:someone@example.com ", {Kind::Uri, "mailto:someone@example.com"}},
        {"http://example.com/a b", {Kind::Uri, "http://example.com/a%20b"}},
        {"www.example.com", {Kind::Uri, "http://www.example.com"}},
        {"WWW.Example.com", {Kind::Uri, "http://WWW.Example.com"}},
        {program.string(), {Kind::Program, program.string()}},
        {document.string(), {Kind::Document, document.string()}},
        {dir.path().string(), {Kind::Document, dir.path().string()}},
        {"", {}},
        {"   ", {}},
        {"https:", {}},
        {"www.", {}},
        {"C:\\Program Files\\tool.exe", {}},
        {"c:/tool.exe", {}},
        {"tool.exe", {}},
        {"../bin/sh", {}},
        {"javascript", {}},
        {"rm -rf ~; echo", {}},
        {(dir / "missing").string(), {}},
        {"https://example.com/\nrm -rf /", {}},
        {program.string() + "\t", {}},
        {std::string("/bin/sh\0-c", 10), {}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ClassifyOpenTarget(text), expected) << text;
    }
}

TEST(MouseSettings, FindsTheDesktopsOwnProgramFirst) {
    test::TempDir dir;
    const std::filesystem::path a = dir / "a";
    const std::filesystem::path b = dir / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    // Three executables over two search folders; "systemsettings" in a is not executable and
    // "cinnamon-settings" is a folder, so neither can be chosen.
    for (const auto& [folder, name] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {a, "xfce4-mouse-settings"}, {b, "gnome-control-center"}, {b, "lxinput"}}) {
        WriteText(folder / name, "#!/bin/sh\n");
        ::chmod((folder / name).c_str(), 0755);
    }
    WriteText(a / "systemsettings", "not executable");
    std::filesystem::create_directories(a / "cinnamon-settings"); // a folder, not a program

    // Search order: a before b.
    const std::string path = a.string() + ":" + b.string();
    struct Case {
        std::string path;
        std::string desktop;
        std::optional<Strings> expected;
    };
    const std::string gnome = (b / "gnome-control-center").string();
    // The desktop value is split at ':' and matched in either case; when the desktop's own program
    // is unknown, missing or unusable, gnome-control-center with "mouse" is used. Relative and
    // empty path entries are skipped, and a path with only those gives nullopt.
    const std::vector<Case> cases{
        {path, "XFCE", Strings{(a / "xfce4-mouse-settings").string()}},
        {path, "ubuntu:GNOME", Strings{gnome, "mouse"}},
        {path, "gnome", Strings{gnome, "mouse"}},
        {path, "LXDE", Strings{(b / "lxinput").string()}},
        {path, "KDE", Strings{gnome, "mouse"}},        // its own program cannot run here
        {path, "X-Cinnamon", Strings{gnome, "mouse"}}, // nor can a folder of its name
        {path, "", Strings{gnome, "mouse"}},
        {"relative:" + b.string() + "::", "LXDE", Strings{(b / "lxinput").string()}},
        {"relative/bin", "GNOME", std::nullopt},
        {"", "GNOME", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMouseSettingsCommand(c.path, c.desktop), c.expected)
            << c.path << " / " << c.desktop;
    }
}

TEST(GtkShell, OpenMouseSettingsRunsTheProgramFoundOnThePath) {
    test::TempDir dir;
    const std::filesystem::path log = dir / "log";
    WriteLoggingScript(dir / "gnome-control-center", log);
    // Only dir is searched, so the logging script is what gets found.
    auto shell = CreateGtkShell({.searchPath = dir.path().string(), .currentDesktop = "GNOME"});
    EXPECT_TRUE(shell->OpenMouseSettings());
    // The logged folder is the test's own current folder, so the settings program inherits it; its
    // one argument is "mouse".
    EXPECT_EQ(AwaitText(log), std::filesystem::current_path().string() + "\nmouse\n");

    // A search path naming a folder that does not exist finds nothing, so the call reports
    // failure.
    auto bare = CreateGtkShell({.searchPath = (dir / "empty").string(), .currentDesktop = ""});
    EXPECT_FALSE(bare->OpenMouseSettings());
}

TEST(GtkShell, OpenRunsAProgramDirectlyAndRefusesOddText) {
    test::TempDir dir;
    const std::filesystem::path bin = dir / "bin dir";
    std::filesystem::create_directories(bin);
    const std::filesystem::path log = dir / "log";
    // A name a shell would split into two commands.
    const std::filesystem::path program = bin / "run; touch pwned";
    WriteLoggingScript(program, log);
    auto shell = CreateGtkShell({.searchPath = "", .currentDesktop = ""});

    const std::string cwd = std::filesystem::current_path().string();
    // The program is run from the path itself; a shell would have split the name at ';' and made
    // the file the next checks look for.
    EXPECT_TRUE(shell->Open(program.string()));
    // Run in its own folder, with no arguments.
    EXPECT_EQ(AwaitText(log), bin.string() + "\n");
    // Starting the child in bin leaves the test process's own folder unchanged.
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);
    EXPECT_FALSE(std::filesystem::exists(bin / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    // Removed so that a later start of the script by any refused text would show below.
    std::filesystem::remove(log);
    // Blank text, relative names, a Windows path and command substitutions are all refused without
    // starting anything.
    for (const std::string odd : {"", " ", "run; touch pwned", "bin dir/run; touch pwned",
                                  "C:\\run.exe", "$(touch pwned)", "`touch pwned`"}) {
        EXPECT_FALSE(shell->Open(odd)) << odd;
    }
    // A trailing newline makes an existing path unusable.
    EXPECT_FALSE(shell->Open(program.string() + "\n"));
    EXPECT_FALSE(shell->Open((dir / "missing").string()));
    ::poll(nullptr, 0, 200);
    // After 200 ms the log is still absent, so no refused text started the script late.
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_FALSE(std::filesystem::exists(bin / "pwned"));
}

TEST(ScriptedShell, AnswersFromItsQueueByTheSameRules) {
    test::TempDir dir;
    WriteText(dir / "taken.psf", "x");
    ScriptedShell shell(dir / "config");
    const FileDialogRequest request{.title = "Export",
                                    .defaultExtension = "psf",
                                    .initialName = ".psf",
                                    .filter = "psf file(*.psf)|*.psf||",
                                    .initialFolder = dir.path()};

    // Each queued answer serves one dialog, by the same rules as the GTK backend: "new" gains
    // ".psf".
    shell.QueueAnswer({dir / "new"});
    EXPECT_EQ(shell.SaveFileDialog(request), dir / "new.psf");
    // Declining to replace opens the dialog again; the next answer decides.
    shell.QueueAnswer({dir / "taken", false});
    shell.QueueAnswer({dir / "taken.psf", true});
    EXPECT_EQ(shell.SaveFileDialog(request), dir / "taken.psf");
    // Both prompts name taken.psf, the first reached by adding the extension to "taken".
    EXPECT_EQ(shell.ReplacePrompts(),
              (std::vector<std::filesystem::path>{dir / "taken.psf", dir / "taken.psf"}));
    shell.QueueAnswer({dir / "taken", false});
    // Declined again with the queue empty, the reopened dialog counts as cancelled.
    EXPECT_EQ(shell.SaveFileDialog(request), std::nullopt) << "nothing left: cancelled";

    shell.QueueCancel();
    EXPECT_EQ(shell.OpenFileDialog(request), std::nullopt);
    shell.QueueAnswer({dir / "taken"});
    // "taken" resolves to the existing taken.psf, as ResolveOpenedFile does.
    EXPECT_EQ(shell.OpenFileDialog(request), dir / "taken.psf");
    EXPECT_EQ(shell.OpenFileDialog(request), std::nullopt);
    EXPECT_EQ(shell.PendingAnswers(), 0u);

    // One record per dialog call, without the reopenings: three saves, then three opens at indexes
    // 3 to 5, each keeping its request.
    ASSERT_EQ(shell.Dialogs().size(), 6u);
    EXPECT_EQ(shell.Dialogs()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(shell.Dialogs()[3].kind, FileDialogKind::Open);
    EXPECT_EQ(shell.Dialogs()[3].request, request);

    EXPECT_TRUE(shell.Open("https://example.com"));
    // Every text is recorded, including ones reported as failed.
    shell.SetOpenResult(false);
    EXPECT_FALSE(shell.Open("/nowhere"));
    EXPECT_EQ(shell.Opened(), (Strings{"https://example.com", "/nowhere"}));
    EXPECT_FALSE(shell.OpenMouseSettings());
    shell.SetMouseSettingsAvailable(true);
    EXPECT_TRUE(shell.OpenMouseSettings());
    // Both calls count, including the one that reported settings unavailable.
    EXPECT_EQ(shell.MouseSettingsRequests(), 2);
    EXPECT_EQ(shell.UserConfigDir(), dir / "config");
}

// ---- GTK's file chooser on a private X server.

using test::FindProgram;

// One X server for the test program, ending with it; GTK on it, kept away from the user's
// files and from desktop services.
bool StartGtk() {
    // Static so the temporary home lasts as long as the X server and GTK that use it.
    static const test::TempDir home;
    // Runs once per program; a failed start is remembered and every later test skips.
    static const bool ready = [] {
        // The variables are set before gtk_init_check reads them: no portal, local file access
        // only, settings held in memory, and data, config and cache folders inside the temporary
        // home.
        if (!test::StartPrivateXServer(1280, 800)) {
            return false;
        }
        ::setenv("GTK_USE_PORTAL", "0", 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        // Only the X11 backend, so GTK opens the private X server and never a Wayland display the
        // environment may name.
        gdk_set_allowed_backends("x11");
        if (!gtk_init_check(nullptr, nullptr)) {
            return false;
        }
        // Stops the chooser from recording recently used files.
        g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
        return true;
    }();
    return ready;
}

// Answers `dialog` with `response` every 100 ms until it closes: the file chooser ignores
// an answer that comes before it has loaded its folder.
void Respond(GtkWidget* dialog, int response) {
    struct Pending {
        GtkWidget* dialog;
        int response;
    };
    // Heap-held because the timer outlives this call; the destroy notify below frees it.
    auto* pending = new Pending{dialog, response};
    // The weak pointer sets pending->dialog to null when the dialog is finalized, so the timer
    // never touches a destroyed widget.
    g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&pending->dialog));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 100,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Pending*>(data);
            // Ends the retries once the dialog is gone or hidden, which is how a response that
            // took effect stops the timer.
            if (p->dialog == nullptr || !gtk_widget_get_mapped(p->dialog)) {
                return G_SOURCE_REMOVE;
            }
            gtk_dialog_response(GTK_DIALOG(p->dialog), p->response);
            // Repeats the response on the next tick until the check above ends it.
            return G_SOURCE_CONTINUE;
        },
        pending,
        [](gpointer data) {
            auto* p = static_cast<Pending*>(data);
            // The weak pointer is removed only while the dialog lives; after finalization the
            // field is already null.
            if (p->dialog != nullptr) {
                g_object_remove_weak_pointer(G_OBJECT(p->dialog),
                                             reinterpret_cast<gpointer*>(&p->dialog));
            }
            delete p;
        });
}

// Plays the user: each time a dialog of GTK's shows, the next step runs on it. A dialog
// beyond the steps is cancelled (and counted), so a test fails instead of hanging.
class DialogUser {
public:
    using Step = std::function<void(GtkWidget* dialog)>;
    // A 50 ms timer on the default main context finds dialogs while the shell's dialog runs its
    // own loop.
    explicit DialogUser(std::vector<Step> steps) : steps_(std::move(steps)) {
        source_ = g_timeout_add(50, &DialogUser::Tick, this);
    }
    // The timer holds this pointer, so it is removed before the object goes, along with the weak
    // pointer on the last dialog.
    ~DialogUser() {
        g_source_remove(source_);
        if (last_ != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(last_), reinterpret_cast<gpointer*>(&last_));
        }
    }
    // Copies are deleted because the timer and the weak pointer both hold this object's address.
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;
    size_t Done() const { return next_; }
    size_t Unexpected() const { return unexpected_; }

private:
    static gboolean Tick(gpointer data) {
        auto* self = static_cast<DialogUser*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* item = windows; item != nullptr; item = item->next) {
            auto* widget = static_cast<GtkWidget*>(item->data);
            // Acts on the first mapped dialog that differs from the last one handled, so one
            // dialog is never handed to two steps on later ticks.
            if (GTK_IS_DIALOG(widget) && gtk_widget_get_mapped(widget) && widget != self->last_) {
                // Weakly held: a new dialog may later take a gone one's address.
                if (self->last_ != nullptr) {
                    g_object_remove_weak_pointer(G_OBJECT(self->last_),
                                                 reinterpret_cast<gpointer*>(&self->last_));
                }
                // last_ is set before the step runs, so later ticks skip this dialog while it
                // stays open.
                self->last_ = widget;
                g_object_add_weak_pointer(G_OBJECT(widget),
                                          reinterpret_cast<gpointer*>(&self->last_));
                if (self->next_ < self->steps_.size()) {
                    self->steps_[self->next_++](widget);
                } else {
                    ++self->unexpected_;
                    Respond(widget, GTK_RESPONSE_CANCEL);
                }
                // One dialog per tick; another waits for the next tick.
                break;
            }
        }
        // Frees only the list; it holds no references to the widgets.
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    std::vector<Step> steps_;
    size_t next_ = 0;
    size_t unexpected_ = 0;
    // Weak pointer to the last dialog handled, null once that dialog is finalized.
    GtkWidget* last_ = nullptr;
    guint source_ = 0;
};

class GtkFileDialogTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp ends the test before its body runs.
    void SetUp() override {
        if (!StartGtk()) {
            GTEST_SKIP() << "no private X server (Xvfb) could be started";
        }
        // An existing file that the save test must confirm replacing and the open test selects.
        WriteText(dir_ / "taken.psf", "x");
        // Two names starting alike, so that the chooser's entry never completes "taken".
        WriteText(dir_ / "taken-2.psf", "x");
        request_ = {.title = "Export profile",
                    .defaultExtension = "psf",
                    .initialName = ".psf",
                    .filter = "psf file(*.psf)|*.psf||",
                    .initialFolder = dir_.path()};
    }

    test::TempDir dir_;
    FileDialogRequest request_;
    // Made with default options before SetUp runs.
    std::unique_ptr<Shell> shell_ = CreateGtkShell();
};

TEST_F(GtkFileDialogTest, SaveShowsTheRequestAndAppendsTheExtension) {
    std::string title;
    std::string name;
    Strings filters;
    bool matchesUpperCase = false;
    DialogUser user({[&](GtkWidget* dialog) {
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gchar* typed = gtk_file_chooser_get_current_name(chooser);
        name = typed != nullptr ? typed : "";
        g_free(typed);
        GSList* list = gtk_file_chooser_list_filters(chooser);
        for (GSList* item = list; item != nullptr; item = item->next) {
            filters.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
        }
        g_slist_free(list);
        GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        // A display name in capitals checks that the selected filter matches either case.
        info.display_name = "OLD.PSF";
        matchesUpperCase = selected != nullptr && gtk_file_filter_filter(selected, &info);
        // Only a name: the folder is the one asked for.
        gtk_file_chooser_set_current_name(chooser, "mine");
        // The extension is added by the shell after the dialog closes.
        Respond(dialog, GTK_RESPONSE_ACCEPT);
    }});
    EXPECT_EQ(shell_->SaveFileDialog(request_), dir_ / "mine.psf");
    EXPECT_EQ(user.Done(), 1u);
    EXPECT_EQ(user.Unexpected(), 0u);
    EXPECT_EQ(title, "Export profile");
    // The initial name reaches the chooser exactly as given.
    EXPECT_EQ(name, ".psf");
    EXPECT_EQ(filters, Strings{"psf file(*.psf)"});
    EXPECT_TRUE(matchesUpperCase);
}

TEST_F(GtkFileDialogTest, SaveConfirmsReplacingAFileTheExtensionNamed) {
    std::string reopenedWith;
    // Three dialogs in order: the chooser, the replace question, then the chooser again.
    DialogUser user({
        [&](GtkWidget* chooser) {
            // "taken" gains ".psf", naming the existing file.
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "taken");
            Respond(chooser, GTK_RESPONSE_ACCEPT);
        },
        [&](GtkWidget* question) {
            EXPECT_TRUE(GTK_IS_MESSAGE_DIALOG(question));
            // Declining the replace reopens the chooser.
            Respond(question, GTK_RESPONSE_CANCEL);
        },
        [&](GtkWidget* chooser) {
            gchar* typed = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
            reopenedWith = typed != nullptr ? typed : "";
            g_free(typed);
            Respond(chooser, GTK_RESPONSE_CANCEL);
        },
    });
    EXPECT_EQ(shell_->SaveFileDialog(request_), std::nullopt);
    EXPECT_EQ(user.Done(), 3u);
    EXPECT_EQ(user.Unexpected(), 0u);
    // The reopened chooser shows the full name with the extension.
    EXPECT_EQ(reopenedWith, "taken.psf");
    // The existing file's content is untouched.
    EXPECT_EQ(ReadText(dir_ / "taken.psf"), "x");
}

TEST_F(GtkFileDialogTest, OpenReturnsTheChosenExistingFile) {
    DialogUser user({[&](GtkWidget* chooser) {
        // Selected by full path inside the requested folder.
        gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), (dir_ / "taken.psf").c_str());
        Respond(chooser, GTK_RESPONSE_ACCEPT);
    }});
    EXPECT_EQ(shell_->OpenFileDialog(request_), dir_ / "taken.psf");
    // Cancelling the open dialog gives nullopt.
    DialogUser cancel({[&](GtkWidget* chooser) { Respond(chooser, GTK_RESPONSE_CANCEL); }});
    EXPECT_EQ(shell_->OpenFileDialog(request_), std::nullopt);
}

} // namespace
} // namespace zelkor9
