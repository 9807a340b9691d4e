/*
 * Implements Shell on GLib, GIO and GTK 3. Open passes the text through ClassifyOpenTarget, then
 * to LaunchUri or Spawn; the dialogs build a GtkFileChooserNative in RunChooser from the
 * FileDialogRules helpers, and SaveFileDialog may repeat RunChooser and ConfirmReplace until a
 * name is settled. The only state is the ShellEnvironment given at construction, used for the
 * mouse settings.
 */
#include "platform/shell/GtkShell.h"

#include "platform/shell/FileDialogRules.h"
#include "platform/shell/MouseSettings.h"
#include "platform/shell/OpenTarget.h"

#include <cstdlib>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <system_error>
#include <vector>

namespace zelkor9 {

namespace {

// GTK's objects through the types their functions take, without the C cast macros.
template <class To, class From> To* As(From* object) {
    // No run-time type check is made, so the caller must pass an object that really is a To.
    return reinterpret_cast<To*>(object);
}

// Owns one g_malloc'd string.
struct GText {
    gchar* text = nullptr;
    // g_free ignores null, so an empty GText is fine; a copied GText would free the string twice.
    ~GText() { g_free(text); }
};

std::string ValidUtf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        return text;
    }
    // g_utf8_make_valid replaces the invalid sequences; the result is copied into the returned
    // string before GText frees it.
    GText valid{g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()))};
    return valid.text;
}

bool Spawn(const std::vector<std::string>& argv, const std::string& folder) {
    std::vector<gchar*> args;
    for (const std::string& arg : argv) {
        // The pointers borrow from `argv`, which outlives the call; g_spawn_async expects a
        // null-terminated array of non-const strings.
        args.push_back(const_cast<gchar*>(arg.c_str()));
    }
    args.push_back(nullptr);
    GError* error = nullptr;
    // Without G_SPAWN_SEARCH_PATH the first argument must be a full path, which both callers pass;
    // GLib reaps the child itself. An empty folder keeps the parent's working directory.
    const gboolean started =
        g_spawn_async(folder.empty() ? nullptr : folder.c_str(), args.data(), nullptr,
                      G_SPAWN_STDIN_FROM_DEV_NULL, nullptr, nullptr, nullptr, &error);
    g_clear_error(&error);
    return started != FALSE;
}

bool LaunchUri(const std::string& uri) {
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    g_clear_error(&error);
    return launched != FALSE;
}

// The window a dialog without owner belongs to: the program's active window, else its
// first visible normal one.
GtkWindow* ActiveWindow() {
    // The list holds the windows without references and is freed below; GTK keeps owning the
    // windows.
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        GtkWindow* window = static_cast<GtkWindow*>(item->data);
        if (gtk_window_is_active(window) && gtk_widget_get_visible(As<GtkWidget>(window))) {
            found = window;
        }
    }
    // Runs only when no window is active: the first visible window of type GTK_WINDOW_TOPLEVEL;
    // nullptr when none is visible.
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
        GtkWindow* window = static_cast<GtkWindow*>(item->data);
        if (gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL &&
            gtk_widget_get_visible(As<GtkWidget>(window))) {
            found = window;
        }
    }
    g_list_free(windows);
    return found;
}

std::string FolderOf(const FileDialogRequest& request) {
    if (!request.initialFolder.empty()) {
        return request.initialFolder.string();
    }
    GText current{g_get_current_dir()};
    return current.text;
}

// Asks whether `path` may be replaced, as GTK's own save dialog does, in its words.
bool ConfirmReplace(GtkWindow* parent, const std::filesystem::path& path) {
    // Both names are converted to display form; the folder shown is only the last component of the
    // parent path.
    GText name{g_filename_display_basename(path.c_str())};
    GText folder{g_filename_display_basename(path.parent_path().c_str())};
    // The texts come from GTK's own translation domain, so the question has GTK's wording and the
    // desktop's language.
    GText question{g_strdup_printf(
        g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
        name.text)};
    GText detail{g_strdup_printf(
        g_dgettext("gtk30",
                   "The file already exists in “%s”.  Replacing it will overwrite its contents."),
        folder.text)};
    GtkWidget* box = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text);
    gtk_message_dialog_format_secondary_text(As<GtkMessageDialog>(box), "%s", detail.text);
    gtk_dialog_add_button(As<GtkDialog>(box), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(As<GtkDialog>(box), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(As<GtkDialog>(box), GTK_RESPONSE_ACCEPT);
    // gtk_dialog_run blocks in a nested main loop; closing the box gives a response other than
    // accept and counts as a refusal.
    const gint response = gtk_dialog_run(As<GtkDialog>(box));
    gtk_widget_destroy(box);
    return response == GTK_RESPONSE_ACCEPT;
}

// One run of the chooser; the chosen file's path, or nothing.
std::optional<std::filesystem::path> RunChooser(FileDialogKind kind,
                                                const FileDialogRequest& request, GtkWindow* parent,
                                                const std::string& folder,
                                                const std::string& name) {
    const bool save = kind == FileDialogKind::Save;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        ValidUtf8(request.title).c_str(), parent,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(As<GtkNativeDialog>(native), TRUE);
    GtkFileChooser* chooser = As<GtkFileChooser>(native);
    bool first = true;
    // Only the first parsed entry is selected; an empty or malformed filter text leaves the
    // chooser unfiltered.
    for (const FileFilter& entry : ParseFileFilter(request.filter)) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, ValidUtf8(entry.name).c_str());
        for (const std::string& pattern : entry.patterns) {
            // Each pattern goes through CaseInsensitiveGlob, so "*.psf" also lists "A.PSF".
            gtk_file_filter_add_pattern(filter, CaseInsensitiveGlob(pattern).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
        if (first) {
            gtk_file_chooser_set_filter(chooser, filter);
            first = false;
        }
    }
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (save) {
        // GTK asks before accepting an existing name as typed; names changed later by the default
        // extension are checked in SaveFileDialog.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        // The proposed name loses '/' and control characters and is repaired to UTF-8 first.
        gtk_file_chooser_set_current_name(chooser, ValidUtf8(SafeFileName(name)).c_str());
    }
    std::optional<std::filesystem::path> chosen;
    if (gtk_native_dialog_run(As<GtkNativeDialog>(native)) == GTK_RESPONSE_ACCEPT) {
        // A choice without a local path gives null here and is treated as cancelled.
        GText file{gtk_file_chooser_get_filename(chooser)};
        if (file.text != nullptr) {
            chosen = std::filesystem::path(file.text);
        }
    }
    g_object_unref(native);
    return chosen;
}

class GtkShell final : public Shell {
public:
    explicit GtkShell(ShellEnvironment environment) : environment_(std::move(environment)) {}

    std::filesystem::path UserConfigDir() const override { return g_get_user_config_dir(); }

    bool Open(std::string_view target) override {
        const OpenTarget what = ClassifyOpenTarget(target);
        switch (what.kind) {
        case OpenTarget::Kind::Refused:
            return false;
        case OpenTarget::Kind::Uri:
            return LaunchUri(what.value);
        case OpenTarget::Kind::Program:
            // The program runs with its own folder as its working directory and no argument beyond
            // its path.
            return Spawn({what.value}, std::filesystem::path(what.value).parent_path().string());
        case OpenTarget::Kind::Document: {
            GText uri{g_filename_to_uri(what.value.c_str(), nullptr, nullptr)};
            return uri.text != nullptr && LaunchUri(uri.text);
        }
        }
        return false;
    }

    bool OpenMouseSettings() override {
        const std::optional<std::vector<std::string>> command =
            FindMouseSettingsCommand(environment_.searchPath, environment_.currentDesktop);
        return command && Spawn(*command, {});
    }

    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogRequest& request) override {
        // gtk_init_check initialises GTK on first use and fails without a display, so the dialog
        // returns nothing instead of aborting.
        if (!gtk_init_check(nullptr, nullptr)) {
            return std::nullopt;
        }
        const std::optional<std::filesystem::path> chosen =
            RunChooser(FileDialogKind::Open, request, Parent(request), FolderOf(request), {});
        if (!chosen) {
            return std::nullopt;
        }
        // Lets a name typed without extension open the existing file that has it, e.g. "song"
        // opening "song.psf".
        return ResolveOpenedFile(*chosen, request.defaultExtension);
    }

    std::optional<std::filesystem::path> SaveFileDialog(const FileDialogRequest& request) override {
        if (!gtk_init_check(nullptr, nullptr)) {
            return std::nullopt;
        }
        GtkWindow* parent = Parent(request);
        std::string folder = FolderOf(request);
        std::string name = request.initialName;
        // Example: with extension "psf" the user types "song"; GTK saw no "song", but "song.psf"
        // exists, so ConfirmReplace asks, and declining reopens the chooser proposing "song.psf".
        for (;;) {
            const std::optional<std::filesystem::path> chosen =
                RunChooser(FileDialogKind::Save, request, parent, folder, name);
            if (!chosen) {
                return std::nullopt;
            }
            const std::filesystem::path path =
                WithDefaultExtension(*chosen, request.defaultExtension);
            std::error_code error;
            // GTK asked about the name as typed; only a name the extension changed is new.
            if (path == *chosen || !std::filesystem::exists(path, error) ||
                ConfirmReplace(parent, path)) {
                return path;
            }
            folder = path.parent_path().string();
            name = path.filename().string();
        }
    }

private:
    static GtkWindow* Parent(const FileDialogRequest& request) {
        // The owner is cast to a GtkWindow without check; with no owner, the active or first
        // visible window is used.
        return request.owner != nullptr ? static_cast<GtkWindow*>(request.owner) : ActiveWindow();
    }

    ShellEnvironment environment_;
};

} // namespace

ShellEnvironment ShellEnvironment::FromProcess() {
    // Unset variables leave the fields empty.
    ShellEnvironment environment;
    if (const char* path = std::getenv("PATH"); path != nullptr) {
        environment.searchPath = path;
    }
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"); desktop != nullptr) {
        environment.currentDesktop = desktop;
    }
    return environment;
}

std::unique_ptr<Shell> CreateGtkShell(ShellEnvironment environment) {
    return std::make_unique<GtkShell>(std::move(environment));
}

} // namespace zelkor9
