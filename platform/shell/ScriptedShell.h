#pragma once

#include "platform/shell/Shell.h"

#include <deque>
#include <vector>

namespace zelkor9 {

// The test backend: file dialogs answer from a queue, everything asked is recorded, nothing
// is started and no window opens.
//
// A save dialog's answer goes through the same rules as the real one: the default
// extension is appended to a name without one and, when the resulting file exists, the
// answer's `replace` says whether the user confirms (each such question is recorded).
// Declining asks the next queued answer, as the real dialog opens again.
class ScriptedShell final : public Shell {
public:
    // What the user does in one dialog.
    struct Answer {
        std::optional<std::filesystem::path> chosen; // nothing: Cancel
        bool replace = true;                         // the answer to "replace the existing file?"
    };
    struct DialogCall {
        FileDialogKind kind = FileDialogKind::Open;
        FileDialogRequest request;
    };

    explicit ScriptedShell(std::filesystem::path configDir = "/nonexistent/config");

    std::filesystem::path UserConfigDir() const override { return configDir_; }
    // Records `target`; returns the result set by SetOpenResult (true by default).
    bool Open(std::string_view target) override;
    // Counts the call; returns whether SetMouseSettingsAvailable said so (false by default).
    bool OpenMouseSettings() override;
    // With the queue empty a dialog is cancelled.
    std::optional<std::filesystem::path> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> SaveFileDialog(const FileDialogRequest& request) override;

    void QueueAnswer(Answer answer) { answers_.push_back(std::move(answer)); }
    void QueueCancel() { answers_.push_back({}); }
    size_t PendingAnswers() const { return answers_.size(); }
    void SetOpenResult(bool result) { openResult_ = result; }
    void SetMouseSettingsAvailable(bool available) { mouseSettings_ = available; }

    const std::vector<DialogCall>& Dialogs() const { return dialogs_; }
    const std::vector<std::string>& Opened() const { return opened_; }
    int MouseSettingsRequests() const { return mouseSettingsRequests_; }
    // The files the user was asked about replacing, in order.
    const std::vector<std::filesystem::path>& ReplacePrompts() const { return prompts_; }

private:
    std::optional<Answer> NextAnswer();

    std::filesystem::path configDir_;
    std::deque<Answer> answers_;
    std::vector<DialogCall> dialogs_;
    std::vector<std::string> opened_;
    std::vector<std::filesystem::path> prompts_;
    bool openResult_ = true;
    bool mouseSettings_ = false;
    int mouseSettingsRequests_ = 0;
};

} // namespace zelkor9
