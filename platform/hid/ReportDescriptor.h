#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelkor9 {

// What a top-level application collection offers, as the program sees one device interface.
// A report length is the byte length of the collection's largest report of that kind plus
// one byte for the report id, counted whether or not the device uses report ids; 0 when the
// collection has no report of that kind. Lengths saturate at 65535.
struct HidCollectionCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportLength = 0;
    uint16_t outputReportLength = 0;
    uint16_t featureReportLength = 0;

    bool operator==(const HidCollectionCaps&) const = default;
};

enum class DescriptorStatus {
    Ok,
    Truncated,            // an item runs past the end of the bytes
    UnbalancedCollection, // End Collection without Collection, or collections left open
    StackError,           // Pop without Push, or Push nested too deep
    BadReportId,          // report id 0 or above 255
};

struct ReportDescriptorInfo {
    // Top-level application collections in descriptor order, including one still open where
    // the bytes end or turn bad: a descriptor cut short still names its interfaces.
    std::vector<HidCollectionCaps> collections;
    DescriptorStatus status = DescriptorStatus::Ok;
    // Offset of the item where parsing stopped; the size of the input when status is Ok.
    size_t stopOffset = 0;
};

// Parses a HID report descriptor. Never fails outright: bad bytes end parsing with what was
// found so far and a status telling why. Memory use is bounded by a small constant plus one
// entry per collection found. Collections that are not application collections at the top
// level, and main items outside any collection, belong to no interface and are skipped.
ReportDescriptorInfo ParseReportDescriptor(std::span<const uint8_t> bytes);

} // namespace zelkor9
