#pragma once

#include "platform/hid/HidBackend.h"
#include "platform/hid/VirtualHidBackend.h"

#include <memory>
#include <vector>

namespace zelkor9 {

// Several backends seen as one: Enumerate lists the interfaces of each in turn with member
// indices numbered across all of them, Open goes to the backend whose paths look like
// `path`, Watch joins their notifications (each still arriving on its own backend's thread).
class CombinedHidBackend final : public HidBackend {
public:
    explicit CombinedHidBackend(std::vector<std::unique_ptr<HidBackend>> backends);

    std::vector<HidInterfaceInfo> Enumerate() override;
    // -EINVAL when no backend accepts `path`.
    HidHandle Open(std::string_view path) override;
    bool Accepts(std::string_view path) const override;
    // nullptr only when none of the backends can watch.
    std::unique_ptr<HidWatch> Watch(HidChangeCallback callback) override;

private:
    std::vector<std::unique_ptr<HidBackend>> backends_;
};

// The program's devices: hidraw nodes first, then the virtual bus.
std::unique_ptr<HidBackend> CreateSystemHidBackend(VirtualHidOptions virtualOptions = {});

} // namespace zelkor9
