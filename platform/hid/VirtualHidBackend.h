#pragma once

#include "platform/hid/HidBackend.h"

#include <filesystem>

namespace zelkor9 {

struct VirtualHidOptions {
    // The bus folder; empty means vhid::DefaultBusDir() as the environment gives it when
    // the backend is made.
    std::filesystem::path busDir;
    // How long a request waits for its reply before it fails with -ETIMEDOUT, so a device
    // that stops answering cannot hang the program. It also bounds a whole enumeration.
    int replyTimeoutMs = 1000;
};

// The host side of the virtual HID bus: devices are Unix sockets in the bus folder.
//
// Enumerate connects to every device socket at once, asks each for its info and lists one
// interface per top-level application collection ("<socket>#colNN"), devices ordered by
// vendor, product and number; a device that refuses, answers wrongly or not within the
// reply timeout is left out. Open makes a new connection. A request that times out leaves
// the connection usable: its late reply is recognised and dropped. A malformed frame ends
// the connection: every later call fails with -EPROTO. When the device goes away, ReadInput
// returns 0 and feature requests -ENODEV. ReadInput subscribes to input reports on its first
// call; up to 64 reports wait for the reader, the oldest dropped beyond that.
//
// Watch reports socket files appearing and going away in the bus folder (inotify).
class VirtualHidBackend final : public HidBackend {
public:
    explicit VirtualHidBackend(VirtualHidOptions options = {});

    std::vector<HidInterfaceInfo> Enumerate() override;
    HidHandle Open(std::string_view path) override;
    bool Accepts(std::string_view path) const override;
    std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) override;

    const std::filesystem::path& BusDir() const { return options_.busDir; }

private:
    VirtualHidOptions options_;
};

} // namespace zelkor9
