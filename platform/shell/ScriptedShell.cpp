/*
 * Plays back queued dialog answers and records every request, so tests can drive the Shell
 * interface without a desktop. Each dialog call is logged before its answer is taken from the
 * front of the queue. A save dialog keeps taking answers while the chosen file exists and the
 * answer declines replacing it, and it records each such prompt.
 */
#include "platform/shell/ScriptedShell.h"

#include "platform/shell/FileDialogRules.h"

#include <system_error>

namespace zelkor9 {

ScriptedShell::ScriptedShell(std::filesystem::path configDir) : configDir_(std::move(configDir)) {}

bool ScriptedShell::Open(std::string_view target) {
    opened_.emplace_back(target);
    return openResult_;
}

bool ScriptedShell::OpenMouseSettings() {
    ++mouseSettingsRequests_;
    return mouseSettings_;
}

std::optional<ScriptedShell::Answer> ScriptedShell::NextAnswer() {
    if (answers_.empty()) {
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

std::optional<std::filesystem::path>
ScriptedShell::OpenFileDialog(const FileDialogRequest& request) {
    dialogs_.push_back({FileDialogKind::Open, request});
    const std::optional<Answer> answer = NextAnswer();
    // A queue that has run dry and a queued Cancel both end the dialog with nothing.
    if (!answer || !answer->chosen) {
        return std::nullopt;
    }
    return ResolveOpenedFile(*answer->chosen, request.defaultExtension);
}

std::optional<std::filesystem::path>
ScriptedShell::SaveFileDialog(const FileDialogRequest& request) {
    dialogs_.push_back({FileDialogKind::Save, request});
    // Each declined replacement uses up one more answer. For example, with {a.psf, replace=false}
    // then {b.psf} queued and a.psf existing, a prompt for a.psf is recorded and b.psf is tried
    // next.
    for (;;) {
        const std::optional<Answer> answer = NextAnswer();
        if (!answer || !answer->chosen) {
            return std::nullopt;
        }
        const std::filesystem::path path =
            WithDefaultExtension(*answer->chosen, request.defaultExtension);
        std::error_code error;
        // An error from exists counts as not existing, so the path is returned without a prompt.
        if (!std::filesystem::exists(path, error)) {
            return path;
        }
        prompts_.push_back(path);
        if (answer->replace) {
            return path;
        }
    }
}

} // namespace zelkor9
