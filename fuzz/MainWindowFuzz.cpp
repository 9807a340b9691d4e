// Any bytes as a script of what a user, the desktop and the hardware do to the running main
// window: pointer moves, clicks, double and right clicks (half of them on the centre of a
// control of the window on top), keys, the tray icon and its menu, device arrival and
// removal, the window's own messages with any parameters, file dialog answers, an emulated
// mouse plugged in and pulled out, and time passing. Modal dialogs the clicks open take
// further script steps from a timer while they run and end by themselves at the latest after
// a few seconds of virtual time. Nothing may crash (the sanitizers watch memory), and the
// window's state must stay within its bounds after every step.
#include "app/CKorvaneDlg.h"
#include "fuzz/FuzzEvents.h"
#include "fuzz/FuzzFiles.h"
#include "model/UserData.h"
#include "platform/hid/VirtualHidBackend.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/shell/ScriptedShell.h"
#include "platform/tray/TestTrayIcon.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "tools/virtual-mouse/VirtualMouse.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace zelkor9;
namespace fs = std::filesystem;

// A modal run the script leaves alone ends by itself after this much virtual time.
constexpr int64_t kModalLimitMs = 3000;
// How often a running modal dialog takes script steps, and how many per run at most, so a
// single dialog cannot swallow the whole script.
constexpr unsigned kInjectTimer = 1;
constexpr unsigned kInjectEveryMs = 40;
constexpr int kInjectBudget = 12;
constexpr int kMaxInjectDepth = 2;
constexpr int64_t kLongestAdvanceMs = 3000;
// Real time the emulated mouse gets to be seen arriving or going.
constexpr auto kMouseSettle = std::chrono::milliseconds(300);

constexpr std::array<unsigned, 4> kMovementKeys{vk::kTab, vk::kLeft, vk::kRight, vk::kDelete};

// ZELKOR9_FUZZ_TRACE=1 prints every step, to follow a failing input.
bool Tracing() {
    static const bool on = std::getenv("ZELKOR9_FUZZ_TRACE") != nullptr;
    return on;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "main_window: %s\n", what);
    std::abort();
}

// The program's data (skins/, config/) sits beside the executable.
const fs::path& AppDir() {
    static const fs::path dir = [] {
        std::error_code error;
        const fs::path self = fs::read_symlink("/proc/self/exe", error);
        if (error) {
            Fail("cannot find the program folder");
        }
        return self.parent_path();
    }();
    return dir;
}

// A fresh, empty folder under the run's scratch folder.
fs::path FreshDir(std::string_view name) {
    const fs::path dir = fuzz::ScratchDir() / name;
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir, error);
    if (error) {
        Fail("cannot make a scratch folder");
    }
    return dir;
}

// `text` (ASCII) as the UTF-16LE file with its byte order mark the program reads.
void WriteUtf16File(const fs::path& path, std::string_view text) {
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (const char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    fuzz::WriteFile(path, bytes.data(), bytes.size());
}

class Harness {
public:
    Harness(const uint8_t* data, size_t size)
        : bytes_(data, size), dataDir_(FreshDir("data")), busDir_(FreshDir("bus")) {}
    ~Harness() {
        loop_.KillTimers(this);
        if (window_ != nullptr) {
            window_->Shutdown();
        }
        window_.reset();
        tray_.reset();
        mouse_.reset();
        OpenDialogTable::Clear();
        ResetUiState();
        // What the program wrote goes with the run: a long fuzzing session would fill the
        // memory the scratch folder lives in.
        std::error_code error;
        fs::remove_all(dataDir_, error);
        fs::remove_all(busDir_, error);
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    void Run() {
        ResetUiState();
        OpenDialogTable::Clear();
        loop_.SetModalTimeLimit(kModalLimitMs);

        // Whether the window may show itself before a mouse has answered.
        static constexpr std::array<std::string_view, 4> kNeedPassword{"0", "0", "1", "2"};
        fs::create_directories(dataDir_ / "config");
        WriteUtf16File(dataDir_ / "config" / "config.ini",
                       std::string("[Setting]\nNeedPassword=") +
                           std::string(kNeedPassword[bytes_.Next() % 4]) + "\n");

        VirtualHidOptions hid;
        hid.busDir = busDir_;
        hid.replyTimeoutMs = 200;
        backend_ = std::make_unique<VirtualHidBackend>(hid);
        userData_ = std::make_unique<UserData>(AppDir() / "", dataDir_ / "");
        window_ = std::make_unique<CKorvaneDlg>(
            screen_, ProgramServices{*userData_, *backend_, shell_, u"EN"});
        tray_ = std::make_unique<TestTrayIcon>(*window_);
        window_->AttachTray(tray_.get());
        if (!window_->Create()) {
            Fail("the main window could not start");
        }
        loop_.SetTimer(this, kInjectTimer, kInjectEveryMs, [this] { InjectIntoModal(); });
        Check();

        while (!bytes_.Empty()) {
            Step(false);
            Check();
        }
        buttons_.ReleaseAll();
        loop_.RunPending();
        loop_.Advance(CKorvaneDlg::kHideMs + 1);
        Check();
        CheckShownState();
    }

private:
    // While a dialog's modal run goes on, the next few steps of the script go to it.
    void InjectIntoModal() {
        if (loop_.ModalDepth() == 0 || bytes_.Empty() || injectDepth_ >= kMaxInjectDepth) {
            return;
        }
        if (CDlgBase::ModalRunCount() != modalRunsSeen_) {
            modalRunsSeen_ = CDlgBase::ModalRunCount();
            injectBudget_ = kInjectBudget;
        }
        ++injectDepth_;
        const int steps = bytes_.Next() % 4;
        for (int i = 0; i < steps && injectBudget_ > 0 && !bytes_.Empty(); ++i) {
            --injectBudget_;
            Step(true);
        }
        --injectDepth_;
    }

    // The dialog whose window is shown at `index` of the stack (top first), if any.
    static CDlgBase* DialogOf(Window* window) {
        return window == nullptr ? nullptr : dynamic_cast<CDlgBase*>(&window->Handler());
    }

    // A screen point on or around one of the top windows: half the time the centre of one of
    // its controls, else anywhere over it or just beside it.
    Point PickPoint() {
        const uint8_t how = bytes_.Next();
        const std::vector<Window*> stack = screen_.Stack();
        Window* window = nullptr;
        if (!stack.empty()) {
            window = stack[static_cast<size_t>(how >> 6) % std::min<size_t>(stack.size(), 2)];
        } else if (window_->GetWindow() != nullptr) {
            window = window_->GetWindow();
        }
        if (window == nullptr) {
            return {bytes_.Next16() % 1920, bytes_.Next16() % 1080};
        }
        if ((how & 1) != 0) {
            if (CDlgBase* dialog = DialogOf(window)) {
                std::vector<const CControlBase*> controls;
                for (int group = 0; group < CDlgBase::kGroupCount; ++group) {
                    for (const auto& control : dialog->Group(group)) {
                        if (control->IsDrawn()) {
                            controls.push_back(control.get());
                        }
                    }
                }
                if (!controls.empty()) {
                    const Rect r = controls[bytes_.Next16() % controls.size()]->GetBounds();
                    return window->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                }
            }
        }
        const Rect area = window->Bounds();
        const int x = area.left - 10 + (area.Width() + 20) * bytes_.Next16() / 65535;
        const int y = area.top - 10 + (area.Height() + 20) * bytes_.Next16() / 65535;
        return {x, y};
    }

    void Step(bool inModal) {
        const uint8_t op = bytes_.Next();
        if (Tracing()) {
            std::fprintf(stderr, "op %d modal %d shown %d visible %d t %lld\n", op % 16,
                         loop_.ModalDepth(), window_->WindowShown(), MainVisible(),
                         static_cast<long long>(loop_.Now()));
        }
        switch (op % 16) {
        case 0:
            screen_.MoveMouse(PickPoint());
            break;
        case 1:
            screen_.MoveMouse(PickPoint());
            buttons_.Press(MouseButton::Left);
            break;
        case 2:
            buttons_.Release(MouseButton::Left);
            break;
        case 3:
        case 4:
            if (!buttons_.LeftDown() && !buttons_.RightDown()) {
                screen_.Click(PickPoint());
            }
            break;
        case 5:
            if (!buttons_.LeftDown() && !buttons_.RightDown()) {
                screen_.DoubleClick(PickPoint());
            }
            break;
        case 6:
            if (!buttons_.LeftDown() && !buttons_.RightDown()) {
                screen_.Click(PickPoint(), MouseButton::Right);
            }
            break;
        case 7:
            PressKey();
            break;
        case 8:
            Tray();
            break;
        case 9:
            window_->OnDeviceChange((op & 0x80) != 0);
            break;
        case 10:
            SendWindowMessage();
            break;
        case 11:
            if (!inModal) {
                const int64_t ms = bytes_.Next16() % (kLongestAdvanceMs + 1);
                loop_.Advance(ms);
                if (ms > CKorvaneDlg::kHideMs) {
                    CheckShownState();
                }
            }
            break;
        case 12:
            if (!inModal) {
                loop_.RunPending();
            }
            screen_.PaintPending();
            break;
        case 13:
            QueueFileAnswer();
            break;
        case 14:
            if (!inModal) {
                (op & 0x80) != 0 ? PlugMouse() : UnplugMouse();
            }
            break;
        default:
            if ((op & 0x80) != 0) {
                screen_.ActivateOtherProgram();
            } else if (const std::vector<Window*> stack = screen_.Stack(); !stack.empty()) {
                screen_.RequestClose(*stack.front());
            }
            break;
        }
    }

    void PressKey() {
        const uint8_t which = bytes_.Next();
        unsigned key = 0;
        char32_t ch = 0;
        switch (which % 8) {
        case 0:
        case 1:
            key = vk::kReturn;
            ch = U'\r';
            break;
        case 2:
        case 3:
            key = vk::kEscape;
            ch = U'\x1b';
            break;
        case 4:
            key = vk::kSpace;
            ch = U' ';
            break;
        case 5:
        case 6:
            key = 'A' + (which >> 3) % 26u;
            ch = static_cast<char32_t>('a' + (which >> 3) % 26u);
            break;
        default:
            key = kMovementKeys[(which >> 3) % kMovementKeys.size()];
            break;
        }
        screen_.KeyDown(key, ch);
        screen_.KeyUp(key);
    }

    void Tray() {
        const uint8_t what = bytes_.Next();
        switch (what % 4) {
        case 0:
            tray_->ClickLeft();
            break;
        case 1:
            tray_->Dismiss();
            break;
        default:
            // The exit entry only rarely: the rest of the script runs on an ended window.
            if (tray_->ClickRight()) {
                tray_->Choose((what >> 2) % 16 == 0 ? CKorvaneDlg::kTrayExitCommand
                                                    : CKorvaneDlg::kTrayShowCommand);
            }
            break;
        }
    }

    void SendWindowMessage() {
        const uint8_t which = bytes_.Next();
        Message message;
        switch (which % 8) {
        case 0:
            message = {CKorvaneDlg::kShowMessage, 0, 0};
            break;
        case 1:
            message = {CKorvaneDlg::kOsdMessage, static_cast<uintptr_t>((which >> 3) & 1), 0};
            break;
        case 2:
        case 3:
            message.number = CKorvaneDlg::kChooserResult;
            break;
        case 4:
        case 5:
            message.number = CKorvaneDlg::kProfileMenuResult;
            break;
        case 6:
            message.number = (which & 0x08) != 0 ? CKorvaneDlg::kChooserDismiss
                                                 : CKorvaneDlg::kProfileMenuDismiss;
            break;
        default:
            message.number = CKorvaneDlg::kStartPairingMessage;
            break;
        }
        if (message.number == CKorvaneDlg::kChooserResult ||
            message.number == CKorvaneDlg::kProfileMenuResult) {
            // Small values mostly, where the handlers have their cases, and now and then
            // anything at all.
            const uint8_t spread = bytes_.Next();
            const auto value = [&](uint8_t wide) -> intptr_t {
                if (wide != 0) {
                    uint64_t v = 0;
                    for (int i = 0; i < 8; ++i) {
                        v = v << 8 | bytes_.Next();
                    }
                    return static_cast<intptr_t>(v);
                }
                return static_cast<int8_t>(bytes_.Next());
            };
            message.wParam = static_cast<uintptr_t>(value(spread & 0x10));
            message.lParam = value(spread & 0x20);
        }
        window_->SendMessage(message);
    }

    // The next file dialog's answer: cancel, a file of the data folder the program may have
    // written, one that does not exist, or one holding a few bytes of the script.
    void QueueFileAnswer() {
        const uint8_t which = bytes_.Next();
        ScriptedShell::Answer answer;
        answer.replace = (which & 0x80) == 0;
        switch (which % 4) {
        case 0:
            break;
        case 1:
            answer.chosen = dataDir_ / "exported.psf";
            break;
        case 2:
            answer.chosen = dataDir_ / "missing" / "none.psf";
            break;
        default: {
            std::vector<uint8_t> content;
            const unsigned length = bytes_.Next() % 64;
            for (unsigned i = 0; i < length; ++i) {
                content.push_back(bytes_.Next());
            }
            answer.chosen = dataDir_ / "picked.psf";
            fuzz::WriteFile(*answer.chosen, content.data(), content.size());
            break;
        }
        }
        shell_.QueueAnswer(std::move(answer));
    }

    // Runs what the mouse's and the bus's threads post until `done` or the settle time.
    void PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kMouseSettle;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (loop_.RunPending() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        loop_.RunPending();
    }

    void PlugMouse() {
        if (mouse_ == nullptr) {
            vmouse::VirtualMouseOptions options;
            options.busDir = busDir_;
            options.pairingDelayMs = 5;
            mouse_ = std::make_unique<vmouse::VirtualMouse>(options);
        }
        if (mouse_->Start() != 0) {
            return;
        }
        PumpUntil([this] { return !window_->NoMouse() && window_->Link().Status().online; });
    }

    void UnplugMouse() {
        if (mouse_ == nullptr) {
            return;
        }
        mouse_->Stop();
        PumpUntil([this] { return !window_->Link().Transport().AnyPresent(); });
    }

    bool MainVisible() const {
        return window_->GetWindow() != nullptr && window_->GetWindow()->IsVisible();
    }

    // Timer 40 has run since the last change: a window that must wait is not seen.
    void CheckShownState() {
        if (loop_.ModalDepth() == 0 && !window_->WindowShown() && MainVisible()) {
            Fail("the window is visible while it waits for the mouse");
        }
    }

    void Check() {
        if (CurrentMainTab < 0 || CurrentMainTab > 4) {
            Fail("the current main tab is out of range");
        }
        const int showCount = userData_->settings.config.ProfileShowCount();
        if (showCount < 0 || showCount > 5) {
            Fail("the number of shown profiles is out of range");
        }
        const int current = userData_->settings.CurrentProfile();
        if (current < 0 || current > 4) {
            Fail("the current profile is out of range");
        }
        // The open dialogs: packed at the front, each once, each still with its window (a
        // freed dialog left behind shows up here under the address sanitizer).
        const auto& slots = OpenDialogTable::Slots();
        bool gap = false;
        for (size_t i = 0; i < slots.size(); ++i) {
            CDlgBase* dialog = slots[i];
            if (dialog == nullptr) {
                gap = true;
                continue;
            }
            if (gap) {
                Fail("the open-dialog table has a gap");
            }
            if (std::find(slots.begin() + static_cast<ptrdiff_t>(i) + 1, slots.end(), dialog) !=
                slots.end()) {
                Fail("a dialog is in the open-dialog table twice");
            }
            if (dialog->GetWindow() == nullptr) {
                Fail("the open-dialog table holds a dialog without a window");
            }
            if (loop_.ModalDepth() == 0 && dialog->IsModal()) {
                Fail("a modal dialog is left open after its run");
            }
        }
        if (window_->OpenAttentionCount() < 0 || window_->OsdCountdown() < 0 ||
            window_->OsdCountdown() > CKorvaneDlg::kOsdTicks) {
            Fail("the attention or display counts are out of range");
        }
    }

    fuzz::Bytes bytes_;
    fs::path dataDir_;
    fs::path busDir_;
    ManualEventLoop loop_;
    HeadlessWindowSystem screen_{loop_};
    ScriptedShell shell_;
    std::unique_ptr<vmouse::VirtualMouse> mouse_;
    std::unique_ptr<VirtualHidBackend> backend_;
    std::unique_ptr<UserData> userData_;
    std::unique_ptr<CKorvaneDlg> window_;
    std::unique_ptr<TestTrayIcon> tray_;
    fuzz::MouseButtons buttons_{screen_};
    uint64_t modalRunsSeen_ = 0;
    int injectBudget_ = 0;
    int injectDepth_ = 0;
};

} // namespace

// Fontconfig keeps its caches for the life of the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every skin picture held for the whole run, so each input shares them instead of
    // decoding them again.
    static const std::vector<SkinImage> held = [] {
        SkinImage::SetRoot(AppDir());
        std::vector<SkinImage> images;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(AppDir() / "skins", error)) {
            if (entry.path().extension() == ".png") {
                images.emplace_back().Load(
                    (fs::path("skins") / entry.path().filename()).generic_string());
            }
        }
        return images;
    }();
    static_cast<void>(held);
    Harness harness(data, size);
    harness.Run();
    return 0;
}
