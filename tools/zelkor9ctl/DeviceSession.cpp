/*
 * Runs a mouse link on the session's own event loop for the command-line tool. The system HID
 * backend is wrapped so that every feature report a device accepts is copied into a shared
 * SentReports list, which Take drains. StartUp scans for links and drains queued tasks. Run then
 * spins the loop until Stop, SIGINT/SIGTERM (result 0) or the timeout (result 1) ends it.
 * ConsoleHost turns window requests into lines on the error stream, and Rescan asks a newly
 * present link who it is.
 */
#include "tools/zelkor9ctl/DeviceSession.h"

#include "model/UserData.h"
#include "platform/hid/CombinedHidBackend.h"
#include "text/TextTable.h"
#include "text/Utf.h"

#include <csignal>
#include <string_view>

namespace zelkor9 {
namespace {

// Window timers of the session's own.
constexpr unsigned kStopCheckTimer = 1;
// The stop-check timer polls every 20 ms, so an interrupt or deadline is noticed within about that
// long.
constexpr unsigned kStopCheckMs = 20;
constexpr unsigned kBluetoothLostTimer = 120;
constexpr unsigned kBluetoothLostMs = 300;

// Written only by OnInterrupt and read by the stop-check timer; a volatile sig_atomic_t is the
// type a signal handler may write.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
    interrupted = 1;
}

// SIGINT and SIGTERM end a run instead of the process while it lasts.
class InterruptScope {
public:
    // Clearing the flag first keeps a signal from an earlier run from ending this one; the
    // previous handlers are kept and restored by the destructor.
    InterruptScope() {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = &OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptScope() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// An open interface that notes every report set through it.
class RecordingDevice final : public HidDevice {
public:
    RecordingDevice(HidHandle inner, std::shared_ptr<SentReports> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}

    // Only reports the inner device accepted, meaning a non-negative result, are recorded.
    int SetFeature(std::span<const uint8_t> report) override {
        const int result = inner_.SetFeature(report);
        if (result >= 0) {
            sent_->Add(report);
        }
        return result;
    }
    int GetFeature(uint8_t reportId, std::span<uint8_t> out) override {
        return inner_.GetFeature(reportId, out);
    }
    int ReadInput(std::span<uint8_t> out) override { return inner_.ReadInput(out); }
    void Cancel() override { inner_.Cancel(); }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }

private:
    HidHandle inner_;
    std::shared_ptr<SentReports> sent_;
};

class RecordingBackend final : public HidBackend {
public:
    RecordingBackend(std::unique_ptr<HidBackend> inner, std::shared_ptr<SentReports> sent)
        : inner_(std::move(inner)), sent_(std::move(sent)) {}

    std::vector<HidInterfaceInfo> Enumerate() override { return inner_->Enumerate(); }
    // A failed open is passed on as a failed handle carrying the inner error; a successful one is
    // wrapped so its feature reports are recorded into the list shared with the session.
    HidHandle Open(std::string_view path) override {
        HidHandle handle = inner_->Open(path);
        if (!handle.IsOpen()) {
            return HidHandle::Failed(handle.Error());
        }
        return HidHandle(std::make_unique<RecordingDevice>(std::move(handle), sent_));
    }
    bool Accepts(std::string_view path) const override { return inner_->Accepts(path); }
    std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) override {
        return inner_->Watch(std::move(callback));
    }

private:
    std::unique_ptr<HidBackend> inner_;
    std::shared_ptr<SentReports> sent_;
};

// What an attention window says when the language has no text for it.
std::string_view AttentionFallback(int message) {
    switch (message) {
    case 155:
        return "no mouse is attached";
    case DeviceHost::kNotReachableText:
        return "the mouse is switched off or out of reach";
    default:
        return "attention";
    }
}

} // namespace

void ConsoleHost::ShowAttention(int message) {
    ++attentions;
    const std::u16string& text = texts_.Text(message);
    err_ << "zelkor9ctl: "
         << (text.empty() ? std::string(AttentionFallback(message)) : ToUtf8(text)) << "\n";
}

void ConsoleHost::ApplyAfterOsd() {
    if (applyAfterOsd) {
        applyAfterOsd();
    }
}

void ConsoleHost::OpenUrl(const std::u16string& url) {
    err_ << "zelkor9ctl: open " << ToUtf8(url) << "\n";
}

// Any identity answer marks the mouse identified and the window shown, whatever the flag says.
void ConsoleHost::OnIdentity(bool) {
    identified = true;
    windowShown = true;
}

void SentReports::Add(std::span<const uint8_t> report) {
    std::lock_guard lock(mutex_);
    reports_.emplace_back(report.begin(), report.end());
}

std::vector<std::vector<uint8_t>> SentReports::Take() {
    std::lock_guard lock(mutex_);
    // The exchange hands back everything gathered and leaves the list empty, so each report is
    // taken once.
    return std::exchange(reports_, {});
}

DeviceSession::DeviceSession(UserData& data, std::ostream& err)
    : data_(data), sent_(std::make_shared<SentReports>()),
      backend_(std::make_unique<RecordingBackend>(CreateSystemHidBackend(), sent_)),
      host_(data.texts, err) {
    // Built after backend_ and host_, which it uses; the destructor releases it first.
    link_ = std::make_unique<DeviceLink>(loop_, *backend_, DeviceModelOf(data), host_);
    // The window applies the profile the mouse switched to once its display has closed.
    host_.applyAfterOsd = [this] { loop_.Post([this] { link_->ApplyToMouse(); }); };
}

DeviceSession::~DeviceSession() {
    // The link goes before the timers are killed, and killing them drops the queued timer
    // callbacks that capture this.
    link_.reset();
    loop_.KillTimers(this);
}

bool DeviceSession::StartUp() {
    // A zero from NeedPassword starts the session shown and online; otherwise both stay off.
    const bool noPassword = data_.settings.config.NeedPassword() == 0;
    host_.windowShown = noPassword;
    link_->Status().online = noPassword;
    link_->ResyncSentImages();
    Rescan();
    RunPending();
    return Transport().AnyPresent();
}

void DeviceSession::Rescan() {
    HidTransport& transport = Transport();
    link_->Scan();
    // The link commands take (the status image shows it) is asked who it is when it is new.
    for (const LinkKind kind : {LinkKind::Wired, LinkKind::Bluetooth, LinkKind::Receiver}) {
        if (transport.IsPresent(kind)) {
            if (!transport.WasPresent(kind)) {
                link_->QueryIdentity();
            }
            break;
        }
    }
    // Read before CommitPresence records the current presence.
    const bool bluetoothLost =
        transport.WasPresent(LinkKind::Bluetooth) && !transport.IsPresent(LinkKind::Bluetooth);
    transport.CommitPresence();
    if (bluetoothLost) {
        // A mouse moving from Bluetooth to the receiver answers there as a new mouse.
        loop_.SetTimer(
            this, kBluetoothLostTimer, kBluetoothLostMs,
            [this] {
                // Forgetting the receiver lets the next Rescan see it as new and query identity.
                Transport().ForgetPresence(LinkKind::Receiver);
                Rescan();
            },
            TimerMode::OneShot);
    }
}

void DeviceSession::FollowDevices() {
    Transport().WatchDevices([this](const HidChange& change) {
        HidTransport& transport = Transport();
        const bool allPresent = transport.IsPresent(LinkKind::Wired) &&
                                transport.IsPresent(LinkKind::Receiver) &&
                                transport.IsPresent(LinkKind::Bluetooth);
        // An arrival is ignored when all three links are already present, and a removal is ignored
        // when none is present.
        if (change.kind == HidChange::Kind::Arrival ? allPresent : !transport.AnyPresent()) {
            return;
        }
        Rescan();
        if (!transport.AnyPresent()) {
            // The last link gone: the window hides until a mouse identifies itself again.
            host_.windowShown = false;
        }
    });
}

void DeviceSession::RunPending() {
    // Tasks run in the order posted: everything queued now runs before this one ends the run.
    loop_.Post([this] { loop_.EndModal(0); });
    loop_.RunModal();
}

int DeviceSession::Run(int timeoutMs) {
    // Once stopped, every later Run returns the stored result without entering the loop.
    if (stopped_) {
        return result_;
    }
    InterruptScope signals;
    // A negative timeout means no deadline. For example, a timeout of 500 at Now 1000 gives 1500,
    // and the first check at or after that stops with 1.
    const int64_t deadline = timeoutMs < 0 ? -1 : loop_.Now() + timeoutMs;
    loop_.SetTimer(this, kStopCheckTimer, kStopCheckMs, [this, deadline] {
        if (interrupted != 0) {
            Stop(0);
        } else if (deadline >= 0 && loop_.Now() >= deadline) {
            Stop(1);
        }
    });
    // Stop ends the modal loop only while this is set. A Stop before Run just stores its result,
    // which Run then returns at once.
    running_ = true;
    loop_.RunModal();
    running_ = false;
    loop_.KillTimer(this, kStopCheckTimer);
    return result_;
}

void DeviceSession::Stop(int result) {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    result_ = result;
    if (running_) {
        loop_.EndModal(result);
    }
}

// Writes the configuration, then every profile file, then clears the pending-save flag.
void DeviceSession::Save() {
    data_.settings.SaveConfiguration();
    data_.settings.WriteAllProfileFiles();
    host_.savePending = false;
}

} // namespace zelkor9
