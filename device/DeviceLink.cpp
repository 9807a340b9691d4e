/*
 * Drives the mouse through the transport: it turns pending write flags into commands, sends only
 * groups whose bytes changed, uploads macros, and folds incoming status reports back into the
 * profile and status. Each command goes through Exchange, which writes a feature report, waits,
 * reads the acknowledgement and tries up to kAttempts times; a device-gone result drops the
 * handle. The images_ hold the bytes last taken as on the mouse for each group. Forgetting an
 * image forces its group out at the next apply. Status parsing may switch the profile, set write
 * flags and leave the apply to the host after the on-screen display.
 */
#include "device/DeviceLink.h"

#include "device/CommandGroups.h"
#include "macro/MacroLibrary.h"
#include "model/DpiTable.h"
#include "model/Settings.h"
#include "model/UserData.h"
#include "platform/loop/EventLoop.h"
#include "text/TextTable.h"

#include <cerrno>

namespace zelkor9 {
namespace {

// What the backends answer once the device behind a handle has gone away.
bool DeviceGone(int result) {
    // Only -ENODEV counts as gone; other negative results leave the handle in place.
    return result == -ENODEV;
}

// One DPI chunk holds the level byte, the flag byte and one axis's 16 code bytes, 18 bytes in all.
constexpr size_t kDpiChunkBytes = 2 + kDpiCodeBytes;

} // namespace

DeviceModel DeviceModelOf(UserData& data) {
    return {data.settings, data.library, data.dpiTable, data.texts};
}

DeviceLink::DeviceLink(EventLoop& loop, HidBackend& backend, DeviceModel model, DeviceHost& host)
    : loop_(loop), model_(model), host_(host), transport_(backend, loop) {
    // Every input report from any link arrives here. The lambda captures this, and the destructor
    // shuts the transport down before the members are destroyed.
    transport_.SetReportHandler([this](LinkKind kind, std::span<const uint8_t> report) {
        ParseStatusReport(kind, report);
    });
}

DeviceLink::~DeviceLink() {
    transport_.Shutdown();
}

bool DeviceLink::IsReachable() const {
    // The link counts as reachable when the receiver last reported the wireless mouse online, or
    // when a wired or Bluetooth command handle is open.
    return status_.online || transport_.HasCommandHandle(LinkKind::Wired) ||
           transport_.HasCommandHandle(LinkKind::Bluetooth);
}

void DeviceLink::SendCommand(uint8_t code, uint8_t chunk, std::span<const uint8_t> payload) {
    Exchange(code, chunk, payload, kAckWaitMs);
}

void DeviceLink::Exchange(uint8_t code, uint8_t chunk, std::span<const uint8_t> payload,
                          unsigned ackWaitMs) {
    // With no command link or handle the command is dropped silently, and callers are not told.
    const auto link = transport_.CommandLink();
    HidHandle* handle = transport_.CommandHandle();
    if (!link || handle == nullptr) {
        return;
    }
    // A new attempt follows only a reply whose byte 1 is 0, after a pause of kRetryWaitMs. After
    // the last failed attempt the command is given up.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            loop_.Wait(kRetryWaitMs);
        }
        // Every attempt is a new report with a sequence number of its own.
        const CommandReport report = BuildCommandReport(code, sequence_.Next(), chunk, payload);
        const int written = handle->SetFeature(report);
        if (DeviceGone(written)) {
            transport_.DropCommandHandle(*link);
            return;
        }
        // This is set after any write not answered by -ENODEV, even one that goes unacknowledged,
        // so ApplyToMouse shows progress when anything went out.
        sent_ = true;
        loop_.Wait(ackWaitMs);
        std::array<uint8_t, kCommandReportLength> reply{};
        // Only the report id is set; the other bytes stay 0, so a read that fills nothing counts
        // as unacknowledged.
        reply[0] = kCommandReportId;
        const int read = handle->GetFeature(kCommandReportId, reply);
        if (DeviceGone(read)) {
            transport_.DropCommandHandle(*link);
            return;
        }
        if (IsAcknowledged(reply)) {
            return;
        }
    }
}

// Update runs before the send, so a group whose command went unacknowledged is not sent again
// until its bytes change or its image is forgotten.
void DeviceLink::SendGroup(SentImage& image, uint8_t code, std::span<const uint8_t> bytes) {
    if (transport_.CommandHandle() == nullptr) {
        return;
    }
    if (image.Update(bytes)) {
        SendCommand(code, kSingleChunk, bytes);
    }
}

void DeviceLink::SendProfileSelect(int profile) {
    // The profile number is cut to a byte. No image is kept for it, so it goes out on every apply
    // that sets its flag.
    const std::array<uint8_t, 1> payload{static_cast<uint8_t>(profile)};
    SendCommand(CommandCode::kProfileSelect, kSingleChunk, payload);
}

void DeviceLink::SendButtons() {
    if (transport_.CommandHandle() == nullptr) {
        return;
    }
    // The mouse drops its macros with a new button table: they all go again after it.
    ForgetMacroImages();
    const auto bytes = ButtonGroupBytes(model_.settings.Current());
    if (!images_.buttons.Update(bytes)) {
        return;
    }
    const std::span<const uint8_t> all(bytes);
    // The first chunk takes 27 bytes (buttons 1 to 9); the remaining 21 bytes (buttons 10 to 16)
    // go in the second.
    const size_t first = 3 * kButtonsInFirstChunk;
    SendCommand(CommandCode::kButtons, ChunkByte(0, 2), all.first(first));
    SendCommand(CommandCode::kButtons, ChunkByte(1, 2), all.subspan(first));
}

void DeviceLink::SendDpi() {
    if (transport_.CommandHandle() == nullptr) {
        return;
    }
    const auto bytes = DpiGroupBytes(model_.settings.Current(), model_.dpiTable);
    if (!images_.dpi.Update(bytes)) {
        return;
    }
    // Both chunks repeat the level and flag bytes and differ only in the 16 code bytes, so the
    // buffer is reused with its first two bytes kept.
    std::array<uint8_t, kDpiChunkBytes> chunk{};
    chunk[0] = bytes[0];
    chunk[1] = bytes[1];
    std::copy_n(bytes.begin() + 2, kDpiCodeBytes, chunk.begin() + 2);
    SendCommand(CommandCode::kDpi, ChunkByte(0, 2), chunk);
    std::copy_n(bytes.begin() + 2 + kDpiCodeBytes, kDpiCodeBytes, chunk.begin() + 2);
    SendCommand(CommandCode::kDpi, ChunkByte(1, 2), chunk);
}

void DeviceLink::SendDpiColors() {
    SendGroup(images_.dpiColors, CommandCode::kDpiColors,
              DpiColorGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendPollingRate() {
    SendGroup(images_.polling, CommandCode::kPollingRate,
              PollingGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendLiftOff() {
    SendGroup(images_.liftOff, CommandCode::kLiftOff, LiftOffGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendDebounce() {
    SendGroup(images_.debounce, CommandCode::kDebounce,
              DebounceGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendLighting() {
    SendGroup(images_.lighting, CommandCode::kLighting,
              LightingGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendPowerOptions() {
    SendGroup(images_.power, CommandCode::kPowerOptions,
              PowerGroupBytes(model_.settings.Current()));
}

void DeviceLink::SendMotionOptions() {
    SendGroup(images_.motion, CommandCode::kMotionOptions,
              MotionGroupBytes(model_.settings.Current()));
}

void DeviceLink::ApplyToMouse() {
    sent_ = false;
    // Before the window is shown, this only clears sent_ and keeps the flags for a later apply.
    if (!host_.IsWindowShown()) {
        return;
    }
    if (!IsReachable()) {
        // The flags stay: the changes go with the next apply once the mouse is back.
        host_.ShowAttention(DeviceHost::kNotReachableText);
        return;
    }
    // Slots are assigned before SendButtons and UploadMacros read the profile's buttons, so both
    // see the same slot numbers.
    AssignMacroSlots();
    // Groups go out in a fixed order: profile select, then buttons, then sensor and lighting,
    // power and motion, and macros last.
    if (flags_.WriteProfileSelect) {
        SendProfileSelect(flags_.profileToSelect);
    }
    if (flags_.WriteButtons) {
        SendButtons();
    }
    if (flags_.WriteSensorAndLighting) {
        SendDpi();
        SendDpiColors();
        SendPollingRate();
        SendLiftOff();
        SendDebounce();
        SendLighting();
    }
    if (flags_.WritePowerOptions) {
        SendPowerOptions();
    }
    if (flags_.WriteMotionOptions) {
        SendMotionOptions();
    }
    // Flags are cleared after every apply that reached the mouse, whether or not its commands were
    // acknowledged.
    flags_ = WriteFlags{};
    // Macros go last. SendButtons forgot every macro image, so after a button write every macro
    // button counts as changed, and all macros are erased and sent again.
    UploadMacros(true);
    if (sent_) {
        host_.ShowProgress(DeviceHost::kProgressText);
    }
    // Saving is deferred by 10 s through timer 70, whether or not anything was sent.
    host_.StartTimer(DeviceHost::kSaveTimer, DeviceHost::kSaveDelayMs);
    host_.MarkSavePending();
    host_.ShowProfile();
}

// Used when the mouse changed state by itself. The simple groups take the profile's bytes as
// already on the mouse. Buttons, DPI and lighting are forgotten, so the next apply sends them in
// full.
void DeviceLink::ResyncSentImages() {
    const ProfileSettings& profile = model_.settings.Current();
    images_.polling.Update(PollingGroupBytes(profile));
    images_.liftOff.Update(LiftOffGroupBytes(profile));
    images_.debounce.Update(DebounceGroupBytes(profile));
    images_.dpiColors.Update(DpiColorGroupBytes(profile));
    images_.power.Update(PowerGroupBytes(profile));
    images_.motion.Update(MotionGroupBytes(profile));
    images_.buttons.Forget();
    images_.dpi.Forget();
    images_.lighting.Forget();
    AssignMacroSlots();
    // With false, UploadMacros only records the macro images and sends nothing.
    UploadMacros(false);
    // After the mouse switched profile, this makes the resync forget the images it just set, so
    // the apply that follows the on-screen display writes those groups again.
    if (forgetOnResync_) {
        forgetOnResync_ = false;
        ForgetSentImages();
    }
}

void DeviceLink::ForgetSentImages() {
    images_.buttons.Forget();
    images_.lighting.Forget();
    images_.dpi.Forget();
    images_.dpiColors.Forget();
    images_.polling.Forget();
    images_.liftOff.Forget();
    images_.power.Forget();
    ForgetMacroImages();
}

bool DeviceLink::QueryIdentity() {
    const auto link = transport_.CommandLink();
    HidHandle* handle = transport_.CommandHandle();
    if (!link || handle == nullptr) {
        return false;
    }
    // The buffer starts filled with 0xFF. ParseIdentityReply uses the returned count to ignore
    // bytes the mouse did not write.
    IdentityReport reply = IdentityRequest();
    const int read = handle->GetFeature(kIdentityReportId, reply);
    if (DeviceGone(read)) {
        transport_.DropCommandHandle(*link);
        return false;
    }
    const auto online = ParseIdentityReply(reply, read);
    if (!online) {
        return false;
    }
    // The flag is stored before the host is told, as OnIdentity expects.
    status_.online = *online;
    host_.OnIdentity(*online);
    return true;
}

bool DeviceLink::StartPairing() {
    // Pairing goes only to the receiver handle and waits for no acknowledgement.
    HidHandle* receiver = transport_.ReceiverHandle();
    if (receiver == nullptr) {
        return false;
    }
    if (DeviceGone(receiver->SetFeature(kPairingReport))) {
        transport_.DropCommandHandle(LinkKind::Receiver);
        return false;
    }
    return true;
}

bool DeviceLink::FactoryReset() {
    if (!IsReachable()) {
        host_.ShowAttention(DeviceHost::kNotReachableText);
        return false;
    }
    const std::array<uint8_t, 1> all{kCommandAll};
    // The local profiles are reset even when the reset command goes unacknowledged.
    SendCommand(CommandCode::kFactoryReset, kSingleChunk, all);
    Settings& settings = model_.settings;
    for (int n = 0; n < kProfileCount; ++n) {
        ProfileSettings& profile = settings.profiles[static_cast<size_t>(n)];
        // Each profile's name survives the reset: it is taken out, the profile is reset, and the
        // name is put back before the file is written.
        std::u16string name = profile.OptionValue(Option::ProfileName);
        settings.ResetProfile(n);
        profile.SetOptionValue(Option::ProfileName, std::move(name));
        WriteProfileFile(profile, settings.config.ProfileSlotPath(n));
    }
    settings.SelectProfile(0);
    ResyncSentImages();
    // The resync recorded the macro images of the reset profile. Forgetting them makes the next
    // apply erase the macros and upload them again.
    ForgetMacroImages();
    host_.ShowProfile();
    host_.ShowProgress(DeviceHost::kProgressText);
    return true;
}

void DeviceLink::ParseStatusReport(LinkKind kind, std::span<const uint8_t> bytes) {
    // After a profile switch, kSkipAfterProfileSwitch reports are dropped without decoding.
    if (status_.skipCounter > 0) {
        --status_.skipCounter;
        return;
    }
    const auto report = DecodeStatusReport(bytes);
    if (!report) {
        return;
    }
    // When a wired or Bluetooth link is present, the receiver neither starts the offline timer nor
    // clears the battery fields.
    const bool otherLink =
        transport_.IsPresent(LinkKind::Wired) || transport_.IsPresent(LinkKind::Bluetooth);
    if (kind == LinkKind::Receiver) {
        const bool linked = report->linked != 0;
        // Timer 80 starts when the linked state flips, or when the mouse stays off while the
        // offline indicator is not yet shown.
        if (!otherLink && (linked != status_.online ||
                           (!linked && !status_.online && !host_.IsOfflineIndicatorShown()))) {
            host_.StartTimer(DeviceHost::kOfflineTimer, DeviceHost::kOfflineCheckMs);
        }
        if (!linked) {
            // The receiver speaks for a mouse that is off: nothing else in it is true.
            status_.online = false;
            if (!otherLink) {
                status_.batteryLevel = 0;
                status_.chargeState = 0;
            }
            return;
        }
        status_.online = true;
    }

    Settings& settings = model_.settings;
    ProfileSettings& profile = settings.Current();
    bool changed = false;

    // A level beyond the eight the profile keeps is no level: it is ignored.
    if (report->dpiLevel < kDpiLevelCount && report->dpiLevel != status_.lastDpiLevel) {
        status_.lastDpiLevel = report->dpiLevel;
        profile.CurrentDPILevelValue = report->dpiLevel;
        changed = true;
    }

    // A level above 100 % is no level: it shows as 0, as the battery display takes it.
    status_.batteryLevel = report->batteryLevel <= 100 ? report->batteryLevel : 0;
    // Charge state 2 forces the battery to 100, and unknown states become 0. For example, battery
    // 140 with state 1 gives level 0 and state 1.
    if (report->chargeState == 1) {
        status_.chargeState = 1;
    } else if (report->chargeState == 2) {
        status_.chargeState = 2;
        status_.batteryLevel = 100;
    } else {
        status_.chargeState = 0;
    }

    // The rate class is taken only from wired and receiver reports, and only when IsRateClass
    // accepts it. Otherwise the previous class stays and is used to decode the rate below.
    const bool usbLink = kind == LinkKind::Wired || kind == LinkKind::Receiver;
    const uint8_t previousRateClass = status_.rateClass;
    if (usbLink && IsRateClass(report->rateClass)) {
        status_.rateClass = report->rateClass;
    }

    const unsigned rate = RateIndexOfCode(report->rateCode, kind, status_.rateClass);
    if (rate != profile.PollingRateValue[0]) {
        // The rate index replaces the whole three-byte value, with the trailing bytes 0.
        profile.PollingRateValue = {static_cast<uint8_t>(rate), 0, 0};
        profile.PollingRateName = PollingRateName(rate);
        changed = true;
    }

    // Modes beyond the profile's eleven effects would index past its per-effect tables.
    if (report->lightingMode <= kMaxLightingMode &&
        report->lightingMode != profile.Lighting1ModeValue[0]) {
        profile.Lighting1ModeValue = {report->lightingMode, 0, 0};
        profile.Lighting1Name = model_.texts.Text(LightingModeText(report->lightingMode));
        changed = true;
    }

    // Each link remembers the last launch button it reported. Only a change opens a URL, and a 0
    // clears the memory so the same button can open its URL again.
    uint8_t& lastLaunch = status_.lastLaunch[LinkIndex(kind)];
    if (report->launchButton == 0) {
        lastLaunch = 0;
    } else if (report->launchButton != lastLaunch) {
        lastLaunch = report->launchButton;
        // The report counts buttons from 1, so ButtonAt gets the index minus one; a null result
        // opens nothing.
        const ButtonAssignment* button = ButtonAt(profile, report->launchButton - 1);
        if (button != nullptr && !button->URL.empty()) {
            host_.OpenUrl(button->URL);
        }
    }

    // The window is repainted here only when a wired or receiver report changed the rate class;
    // other changes repaint below.
    if (usbLink && status_.rateClass != previousRateClass) {
        host_.RefreshWindow();
    }

    // Unknown codes are ignored: adopting them would reset every profile on every report.
    const auto sensor = SensorModelOfCode(report->sensorCode);
    if (sensor && *sensor != settings.sensorId) {
        AdoptSensor(*sensor);
    }

    bool show = changed;
    // Adopts the profile the mouse reports. The buttons and the sensor and lighting groups are
    // flagged for writing, the host applies them after the on-screen display, and the next reports
    // are skipped.
    if (report->profile < kProfileCount && report->profile != settings.CurrentProfile()) {
        settings.SelectProfile(report->profile);
        flags_.WriteButtons = true;
        flags_.WriteSensorAndLighting = true;
        forgetOnResync_ = true;
        host_.ApplyAfterOsd();
        status_.skipCounter = kSkipAfterProfileSwitch;
        show = true;
    }
    // ResyncSentImages runs after any profile switch, so the images match the newly current
    // profile.
    if (show) {
        host_.MarkSavePending();
        PostOsd();
        host_.RefreshWindow();
        ResyncSentImages();
    }
}

void DeviceLink::AdoptSensor(uint16_t model) {
    Settings& settings = model_.settings;
    settings.sensorId = model;
    settings.config.SetSensor(model);
    // Stores the bitwise complement of the model next to it: 0x1234 gives 0xEDCB.
    settings.config.SetPreST(static_cast<uint16_t>(~model));
    settings.SaveConfiguration();
    // Every profile is reset for the new sensor; unlike FactoryReset, no profile name is kept.
    for (int n = 0; n < kProfileCount; ++n) {
        settings.ResetProfile(n);
    }
    settings.WriteAllProfileFiles();
    // The DPI table is rebuilt before the host is told, because OnSensorChanged uses the new
    // table.
    BuildDpiTables(model, model_.dpiTable);
    host_.OnSensorChanged();
}

void DeviceLink::PostOsd() {
    // The task holds only a weak_ptr to alive_, so ShowOsd is skipped when the link has been
    // destroyed before the task runs. Posting keeps ShowOsd out of status parsing.
    loop_.Post([this, alive = std::weak_ptr<const bool>(alive_)] {
        if (!alive.expired()) {
            host_.ShowOsd();
        }
    });
}

void DeviceLink::AssignMacroSlots() {
    // The refresh request is used once: it is read and cleared before the free function of the
    // same name is called.
    const bool refresh = refreshMacroCopies_;
    refreshMacroCopies_ = false;
    zelkor9::AssignMacroSlots(model_.settings.Current(), model_.library, model_.texts, refresh);
}

void DeviceLink::UploadMacros(bool send) {
    // Recording works without a handle; only sending needs one.
    if (send && transport_.CommandHandle() == nullptr) {
        return;
    }
    const ProfileSettings& profile = model_.settings.Current();
    const auto record = [&](const ButtonAssignment& button) {
        // The slot is the low nibble of b1, so b1 0x23 gives slot 3.
        const unsigned slot = button.Value.b1 & 0x0Fu;
        const MacroImage image = BuildMacroImage(button.Macro, slot);
        return std::pair{images_.macros[slot].Update(image), image};
    };
    bool changed = false;
    for (const ButtonAssignment& button : profile.Buttons) {
        // Because record comes before send in the condition, every macro button's image is
        // recorded even when send is false.
        if (button.Value.b0 == KeyCategory::kMacro && record(button).first && send) {
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    const std::array<uint8_t, 1> all{kCommandAll};
    // Any change erases all macros on the mouse. Every image is then forgotten, so the second pass
    // sends each slot again.
    SendCommand(CommandCode::kMacroErase, kSingleChunk, all);
    loop_.Wait(kEraseWaitMs);
    ForgetMacroImages();
    // A second button bound to the same slot finds its image recorded and sends nothing.
    for (const ButtonAssignment& button : profile.Buttons) {
        if (button.Value.b0 != KeyCategory::kMacro) {
            continue;
        }
        const auto [differed, image] = record(button);
        if (differed) {
            SendMacro(image);
        }
    }
}

void DeviceLink::SendMacro(const MacroImage& image) {
    for (const MacroChunk& chunk : MacroChunks(image)) {
        // Each macro chunk waits kChunkAckWaitMs for its acknowledgement instead of kAckWaitMs.
        Exchange(CommandCode::kMacroData, chunk.chunk, chunk.payload, kChunkAckWaitMs);
    }
}

void DeviceLink::ForgetMacroImages() {
    for (SentImage& image : images_.macros) {
        image.Forget();
    }
}

} // namespace zelkor9
