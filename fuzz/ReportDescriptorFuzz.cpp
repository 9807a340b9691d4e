// Any bytes as a HID report descriptor: parsing must end, stay within the input, find no
// more collections than the bytes can hold, and give the same answer twice.
#include "platform/hid/ReportDescriptor.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const zelkor9::ReportDescriptorInfo info = zelkor9::ParseReportDescriptor(bytes);
    if (info.stopOffset > size) {
        std::abort();
    }
    // A top-level collection takes at least its Collection item (two bytes).
    if (info.collections.size() > size / 2) {
        std::abort();
    }
    if (info.status == zelkor9::DescriptorStatus::Ok && info.stopOffset != size) {
        std::abort();
    }
    const zelkor9::ReportDescriptorInfo again = zelkor9::ParseReportDescriptor(bytes);
    if (again.collections != info.collections || again.status != info.status ||
        again.stopOffset != info.stopOffset) {
        std::abort();
    }
    return 0;
}
