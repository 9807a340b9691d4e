#pragma once

#include "device/CommandReport.h"
#include "device/DeviceHost.h"
#include "device/HidTransport.h"
#include "device/LinkKind.h"
#include "device/MacroUpload.h"
#include "device/SentImage.h"
#include "device/StatusReport.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zelkor9 {

class DpiTable;
class EventLoop;
class HidBackend;
class MacroLibrary;
class Settings;
class TextTable;
struct UserData;

// The parts of the program's state the device link reads and changes. All must outlive it.
struct DeviceModel {
    Settings& settings;
    MacroLibrary& library;
    DpiTable& dpiTable;
    const TextTable& texts;
};
DeviceModel DeviceModelOf(UserData& data);

// The setting groups an editor asks to be written by the next apply.
struct WriteFlags {
    bool WriteProfileSelect = false; // command 0x0A with profileToSelect
    int profileToSelect = 0;
    bool WriteButtons = false;           // 0x01
    bool WriteSensorAndLighting = false; // 0x02, 0x03, 0x04, 0x05, 0x09, 0x06
    bool WritePowerOptions = false;      // 0x07
    bool WriteMotionOptions = false;     // 0x08

    friend bool operator==(const WriteFlags&, const WriteFlags&) = default;
};

// The command protocol: writes the current profile to the mouse, sending only the setting
// groups whose bytes changed, and follows the live state the mouse reports of itself.
//
// The profiles on the computer are authoritative: nothing is read back. Every command is an
// acknowledged exchange on the transport's command handle: the report, a 60 ms wait, the
// acknowledgement read back; up to 4 attempts, each with a new sequence number, then the
// command is dropped without a word. A setting group's image takes the new bytes before they
// are sent, so bytes the mouse never acknowledged are not sent again by the next apply; the
// settings themselves are never touched by a failure.
//
// Everything runs on the loop thread; status reports reach ParseStatusReport through the
// transport's readers, posted in the order received. The fixed waits of the protocol go
// through the loop's clock.
class DeviceLink {
public:
    static constexpr int kAttempts = 4;
    static constexpr unsigned kAckWaitMs = 60;
    static constexpr unsigned kRetryWaitMs = 60;
    static constexpr unsigned kChunkAckWaitMs = 120;
    static constexpr unsigned kEraseWaitMs = 10;
    // Status reports ignored after the mouse switched profile: the mouse's own reports of
    // the switch, until the apply that follows has written the new profile.
    static constexpr int kSkipAfterProfileSwitch = 2;

    // Reports of the transport's readers go to ParseStatusReport. `loop`, `backend`, what
    // `model` refers to and `host` must outlive the link.
    DeviceLink(EventLoop& loop, HidBackend& backend, DeviceModel model, DeviceHost& host);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    HidTransport& Transport() { return transport_; }
    const HidTransport& Transport() const { return transport_; }
    // Finds the mouse's links (HidTransport::Scan).
    void Scan() { transport_.Scan(); }
    // Ends the readers and closes every handle; nothing is sent or parsed afterwards.
    void Shutdown() { transport_.Shutdown(); }

    WriteFlags& Flags() { return flags_; }
    StatusFields& Status() { return status_; }
    const StatusFields& Status() const { return status_; }
    const SentImages& Images() const { return images_; }
    // The sequence number the next command takes.
    uint8_t NextSequence() const { return sequence_.Peek(); }
    // Whether a command was sent since the last apply began.
    bool SentSomething() const { return sent_; }

    // The mouse can take commands: it answered as online, or a cable or Bluetooth handle is
    // open.
    bool IsReachable() const;

    // One acknowledged exchange of a single command report. Nothing happens without a command
    // handle. A device that has gone away is not tried again: its handle is closed and the
    // command dropped.
    void SendCommand(uint8_t code, uint8_t chunk, std::span<const uint8_t> payload);

    // Group writers: each sends its command only when the group's bytes differ from its
    // image, and returns without doing anything when there is no command handle.
    void SendProfileSelect(int profile); // always sent
    void SendButtons();                  // also forgets the macro images
    void SendDpi();
    void SendDpiColors();
    void SendPollingRate();
    void SendLiftOff();
    void SendDebounce();
    void SendLighting();
    void SendPowerOptions();
    void SendMotionOptions();

    // Writes every flagged group of the current profile, then its macros; shows the progress
    // dialog when anything was sent and schedules the save. Does nothing while the window is
    // not shown; with the mouse unreachable it shows the attention window and keeps the flags.
    void ApplyToMouse();
    // Records the current profile as present on the mouse (after start-up, after the mouse
    // reported a change, after a factory reset). Buttons, DPI and lighting are recorded as
    // unknown, so their next write is always sent.
    void ResyncSentImages();
    // Forgets the images of buttons, lighting, DPI, DPI colours, polling rate, lift-off,
    // power options and every macro; debounce and motion options are kept.
    void ForgetSentImages();

    // Reads the identity report. When it carries the mouse's identity code, stores its online
    // flag, tells the window and returns true.
    bool QueryIdentity();
    // Sends the pairing report to the receiver; false without a receiver handle.
    bool StartPairing();
    // The confirmed firmware reset: the mouse restores its factory settings and every profile
    // is reset, keeping its name, and saved; profile 0 becomes current. Shows the attention
    // window instead, and returns false, while the mouse is not reachable.
    bool FactoryReset();

    // Applies one status report of link `kind`: any bytes, any length.
    void ParseStatusReport(LinkKind kind, std::span<const uint8_t> report);

    // The next slot assignment first refreshes the buttons' macro copies from the library
    // (after the macro manager was used).
    void RequestMacroCopyRefresh() { refreshMacroCopies_ = true; }
    // Gives the current profile's macros their slots (MacroUpload.h).
    void AssignMacroSlots();
    // Builds and records the current profile's macro images; with `send`, when any differs
    // from what was sent, erases the mouse's macros and sends every macro again.
    void UploadMacros(bool send);
    void ForgetMacroImages();

private:
    void Exchange(uint8_t code, uint8_t chunk, std::span<const uint8_t> payload,
                  unsigned ackWaitMs);
    void SendGroup(SentImage& image, uint8_t code, std::span<const uint8_t> bytes);
    void SendMacro(const MacroImage& image);
    void AdoptSensor(uint16_t model);
    void PostOsd();

    EventLoop& loop_;
    DeviceModel model_;
    DeviceHost& host_;
    HidTransport transport_;

    SequenceCounter sequence_;
    WriteFlags flags_;
    StatusFields status_;
    SentImages images_;
    bool sent_ = false;
    bool forgetOnResync_ = false; // the mouse switched profile: the next resync forgets
    bool refreshMacroCopies_ = false;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace zelkor9
