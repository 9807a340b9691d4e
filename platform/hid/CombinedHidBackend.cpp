/*
 * Presents several HID backends as one, in the order given, dropping null entries on construction.
 * Enumerate joins each backend's list and renumbers memberIndex across the whole result. Open and
 * Accepts send a path to the first backend that accepts it. Watch starts a watch on each backend
 * with the same callback and bundles the ones that started into one object. Destroying that object
 * destroys them all.
 */
#include "platform/hid/CombinedHidBackend.h"

#include "platform/hid/HidrawBackend.h"

namespace zelkor9 {

namespace {

// Owns the per-backend watches. Destroying it destroys each part, and each part stops calling back
// once its own destructor returns.
class CombinedWatch final : public HidWatch {
public:
    explicit CombinedWatch(std::vector<std::unique_ptr<HidWatch>> parts)
        : parts_(std::move(parts)) {}

private:
    std::vector<std::unique_ptr<HidWatch>> parts_;
};

} // namespace

CombinedHidBackend::CombinedHidBackend(std::vector<std::unique_ptr<HidBackend>> backends)
    : backends_(std::move(backends)) {
    // Null backends are removed here so the loops below need no checks.
    std::erase(backends_, nullptr);
}

std::vector<HidInterfaceInfo> CombinedHidBackend::Enumerate() {
    std::vector<HidInterfaceInfo> all;
    for (const auto& backend : backends_) {
        for (auto& item : backend->Enumerate()) {
            // Indices run across all backends: if the first lists 2 interfaces and the second
            // lists 3, the second's get 2, 3 and 4.
            item.memberIndex = static_cast<int>(all.size());
            all.push_back(std::move(item));
        }
    }
    return all;
}

HidHandle CombinedHidBackend::Open(std::string_view path) {
    for (const auto& backend : backends_) {
        if (backend->Accepts(path)) {
            // The first accepting backend wins, so the order of the backends matters if their path
            // forms overlap.
            return backend->Open(path);
        }
    }
    return HidHandle::Failed(-EINVAL);
}

bool CombinedHidBackend::Accepts(std::string_view path) const {
    for (const auto& backend : backends_) {
        if (backend->Accepts(path)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<HidWatch> CombinedHidBackend::Watch(HidChangeCallback callback) {
    if (!callback) {
        return nullptr;
    }
    std::vector<std::unique_ptr<HidWatch>> parts;
    for (const auto& backend : backends_) {
        // The same callback is copied into every part, so it may be called from several backends'
        // threads.
        if (auto part = backend->Watch(callback)) {
            parts.push_back(std::move(part));
        }
    }
    if (parts.empty()) {
        return nullptr;
    }
    return std::make_unique<CombinedWatch>(std::move(parts));
}

std::unique_ptr<HidBackend> CreateSystemHidBackend(VirtualHidOptions virtualOptions) {
    std::vector<std::unique_ptr<HidBackend>> backends;
    backends.push_back(std::make_unique<HidrawBackend>());
    backends.push_back(std::make_unique<VirtualHidBackend>(std::move(virtualOptions)));
    return std::make_unique<CombinedHidBackend>(std::move(backends));
}

} // namespace zelkor9
