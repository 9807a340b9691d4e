/*
 * Implements HidHandle as a thin owner of a HidDevice. Each call goes to the device when there is
 * one and otherwise returns the stored open error. Destruction and move-assignment close the held
 * device first.
 */
#include "platform/hid/HidBackend.h"

#include <utility>

namespace zelkor9 {

HidHandle::HidHandle(std::unique_ptr<HidDevice> device)
    : device_(std::move(device)), error_(device_ ? 0 : -EBADF) {}

HidHandle HidHandle::Failed(int error) {
    HidHandle handle;
    // A non-negative error is replaced by -EIO so a failed handle never looks successful;
    // Failed(0) stores -EIO.
    handle.error_ = error < 0 ? error : -EIO;
    return handle;
}

HidHandle::~HidHandle() {
    Close();
}

HidHandle::HidHandle(HidHandle&& other) noexcept
    : device_(std::move(other.device_)), error_(std::exchange(other.error_, -EBADF)) {}

HidHandle& HidHandle::operator=(HidHandle&& other) noexcept {
    if (this != &other) {
        Close();
        device_ = std::move(other.device_);
        error_ = std::exchange(other.error_, -EBADF);
    }
    return *this;
}

bool HidHandle::IsOpen() const {
    return device_ && device_->IsOpen();
}

int HidHandle::Error() const {
    if (!device_) {
        return error_;
    }
    // Once a device exists the stored error is ignored, and the answer comes from the device's
    // open state.
    return device_->IsOpen() ? 0 : -EBADF;
}

int HidHandle::SetFeature(std::span<const uint8_t> report) {
    return device_ ? device_->SetFeature(report) : error_;
}

int HidHandle::GetFeature(uint8_t reportId, std::span<uint8_t> out) {
    return device_ ? device_->GetFeature(reportId, out) : error_;
}

int HidHandle::ReadInput(std::span<uint8_t> out) {
    return device_ ? device_->ReadInput(out) : error_;
}

void HidHandle::Cancel() {
    if (device_) {
        device_->Cancel();
    }
}

void HidHandle::Close() {
    if (device_) {
        device_->Close();
    }
}

} // namespace zelkor9
