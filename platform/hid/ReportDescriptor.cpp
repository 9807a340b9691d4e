/*
 * Reads a HID report descriptor item by item, keeping the global items with a Push/Pop stack, the
 * depth of open collections and the first Usage before each main item. A collection at depth 0
 * with the application type opens a new entry and clears ReportSizes; Input, Output and Feature
 * items inside it add Report Size times Report Count bits under the current report id. When that
 * collection closes, or parsing stops early through `stop`, finishCollection turns the largest
 * per-id total of each kind into a byte length. An error ends parsing with the collections found
 * so far and a status naming where and why.
 */
#include "platform/hid/ReportDescriptor.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zelkor9 {

namespace {

// Item tags (prefix byte without its size bits).
constexpr uint8_t kInput = 0x80;
constexpr uint8_t kOutput = 0x90;
constexpr uint8_t kFeature = 0xB0;
constexpr uint8_t kCollection = 0xA0;
constexpr uint8_t kEndCollection = 0xC0;
constexpr uint8_t kUsagePage = 0x04;
constexpr uint8_t kReportSize = 0x74;
constexpr uint8_t kReportId = 0x84;
constexpr uint8_t kReportCount = 0x94;
constexpr uint8_t kPush = 0xA4;
constexpr uint8_t kPop = 0xB4;
constexpr uint8_t kUsage = 0x08;
constexpr uint8_t kLongItem = 0xFE;
// The Collection data value of an application collection.
constexpr uint32_t kApplication = 0x01;

// Deeper Push nesting than any real descriptor needs; the global state is small.
constexpr size_t kMaxPushDepth = 32;
// Kinds are indexed input 0, output 1, feature 2 throughout.
constexpr size_t kReportKinds = 3;
constexpr uint64_t kMaxBits = std::numeric_limits<uint64_t>::max();

// Indexed by the prefix's two size bits; size code 3 means four data bytes.
constexpr std::array<size_t, 4> kDataSize{0, 1, 2, 4};

// The globals that Push saves and Pop restores; report id 0 stands for no Report ID item.
struct Globals {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

// Item data is little-endian: bytes 0x34 0x12 give 0x1234; no data gives 0.
uint32_t ReadData(std::span<const uint8_t> data) {
    uint32_t value = 0;
    for (size_t i = data.size(); i > 0; --i) {
        value = (value << 8) | data[i - 1];
    }
    return value;
}

// Clamps at the maximum, so huge size times count totals never wrap to small lengths.
uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
    return a > kMaxBits - b ? kMaxBits : a + b;
}

// Rounds bits up to bytes, caps at 0xFFFE and adds the id byte: 12 bits give 2 + 1 = 3, and the
// result never exceeds 65535.
uint16_t ReportLength(uint64_t bits) {
    const uint64_t bytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    return static_cast<uint16_t>(std::min<uint64_t>(bytes, 0xFFFE) + 1);
}

// Bits per report id of the top-level collection being read, for input, output, feature.
// Only one such table exists at a time, whatever the number of collections.
class ReportSizes {
public:
    // Only kinds that received bits are zeroed, sparing the 256-entry fill for kinds the last
    // collection did not use.
    void Clear() {
        for (size_t kind = 0; kind < kReportKinds; ++kind) {
            if (seen_[kind]) {
                bits_[kind].fill(0);
                seen_[kind] = false;
            }
        }
    }
    // reportId is at most 255 because Report ID items above 255 stop parsing, so the index stays
    // in range.
    void Add(size_t kind, uint32_t reportId, uint64_t bits) {
        bits_[kind][reportId] = SaturatingAdd(bits_[kind][reportId], bits);
        seen_[kind] = true;
    }
    // The largest total over all report ids of that kind, or 0 when the collection had no item of
    // that kind.
    uint16_t Length(size_t kind) const {
        if (!seen_[kind]) {
            return 0;
        }
        return ReportLength(*std::max_element(bits_[kind].begin(), bits_[kind].end()));
    }

private:
    // 3 × 256 × 8 bytes, about 6 KiB, whatever the descriptor's size.
    std::array<std::array<uint64_t, 256>, kReportKinds> bits_{};
    std::array<bool, kReportKinds> seen_{};
};

} // namespace

ReportDescriptorInfo ParseReportDescriptor(std::span<const uint8_t> bytes) {
    ReportDescriptorInfo info;
    Globals globals;
    std::array<Globals, kMaxPushDepth> stack{};
    size_t stackDepth = 0;
    size_t collectionDepth = 0;
    bool inApplication = false; // the outermost open collection is an application collection
    bool haveUsage = false;
    uint32_t firstUsage = 0;
    bool firstUsageExtended = false;
    ReportSizes sizes;

    // Runs when a top-level collection ends and when parsing stops, so an open application
    // collection still gets its lengths.
    const auto finishCollection = [&] {
        if (inApplication && !info.collections.empty()) {
            auto& caps = info.collections.back();
            caps.inputReportLength = sizes.Length(0);
            caps.outputReportLength = sizes.Length(1);
            caps.featureReportLength = sizes.Length(2);
        }
    };
    // Returns the partial result with the failing item's offset.
    const auto stop = [&](DescriptorStatus status, size_t offset) {
        finishCollection();
        info.status = status;
        info.stopOffset = offset;
        return info;
    };

    size_t pos = 0;
    while (pos < bytes.size()) {
        const uint8_t prefix = bytes[pos];
        if (prefix == kLongItem) {
            // Long items carry vendor data no interface depends on: skip them whole.
            if (bytes.size() - pos < 3 || bytes.size() - pos - 3 < bytes[pos + 1]) {
                return stop(DescriptorStatus::Truncated, pos);
            }
            pos += 3 + size_t{bytes[pos + 1]};
            continue;
        }
        const size_t size = kDataSize[size_t{prefix} & 0x03];
        // pos < bytes.size() here, so the subtraction cannot wrap.
        if (bytes.size() - pos - 1 < size) {
            return stop(DescriptorStatus::Truncated, pos);
        }
        const auto data = bytes.subspan(pos + 1, size);
        const uint32_t value = ReadData(data);
        const uint8_t tag = static_cast<uint8_t>(prefix & 0xFC);
        const size_t itemOffset = pos;
        pos += 1 + size;

        switch (tag) {
        case kUsagePage:
            globals.usagePage = value;
            break;
        case kReportSize:
            globals.reportSize = value;
            break;
        case kReportCount:
            globals.reportCount = value;
            break;
        case kReportId:
            // Value 0 and values beyond one byte are rejected; report ids index the 256-entry
            // tables.
            if (value == 0 || value > 255) {
                return stop(DescriptorStatus::BadReportId, itemOffset);
            }
            globals.reportId = value;
            break;
        case kPush:
            if (stackDepth == kMaxPushDepth) {
                return stop(DescriptorStatus::StackError, itemOffset);
            }
            stack[stackDepth++] = globals;
            break;
        case kPop:
            if (stackDepth == 0) {
                return stop(DescriptorStatus::StackError, itemOffset);
            }
            globals = stack[--stackDepth];
            break;
        case kUsage:
            // Only the first Usage before a main item names the collection; later ones are
            // ignored.
            if (!haveUsage) {
                haveUsage = true;
                firstUsage = value;
                firstUsageExtended = size == 4;
            }
            break;
        case kCollection:
            // Only collections at depth 0 start an interface; nested ones just deepen the count.
            if (collectionDepth == 0) {
                inApplication = value == kApplication;
                if (inApplication) {
                    HidCollectionCaps caps;
                    // A four-byte usage carries its own page in the upper half.
                    caps.usagePage = static_cast<uint16_t>(firstUsageExtended ? firstUsage >> 16
                                                                              : globals.usagePage);
                    // The low half is the usage: a four-byte Usage 0x000C0001 gives page 0x000C
                    // and usage 0x0001.
                    caps.usage = static_cast<uint16_t>(firstUsage & 0xFFFF);
                    info.collections.push_back(caps);
                    // Each application collection counts its reports from zero.
                    sizes.Clear();
                }
            }
            ++collectionDepth;
            break;
        case kEndCollection:
            if (collectionDepth == 0) {
                return stop(DescriptorStatus::UnbalancedCollection, itemOffset);
            }
            // Closing the top-level collection ends its interface; a later top-level collection
            // decides anew.
            if (--collectionDepth == 0) {
                finishCollection();
                inApplication = false;
            }
            break;
        case kInput:
        case kOutput:
        case kFeature:
            // Items outside any collection or under a non-application top-level collection add
            // nothing. Report Size 8 and Count 63 under id 1 give 504 bits, 63 bytes, length 64.
            if (collectionDepth > 0 && inApplication) {
                const size_t kind = tag == kInput ? 0 : tag == kOutput ? 1 : 2;
                sizes.Add(kind, globals.reportId,
                          uint64_t{globals.reportSize} * uint64_t{globals.reportCount});
            }
            break;
        default:
            break; // other globals, locals and reserved items shape no report length
        }
        // Local items apply to the next main item only.
        if ((prefix & 0x0C) == 0x00) {
            // Type bits 2 and 3 equal to zero mark a main item; the switch has already used the
            // usage for a Collection before it is reset here.
            haveUsage = false;
            firstUsage = 0;
            firstUsageExtended = false;
        }
    }
    // Collections still open at the end are reported with the input size as the offset.
    if (collectionDepth > 0) {
        return stop(DescriptorStatus::UnbalancedCollection, bytes.size());
    }
    // The status stays Ok and the offset is the whole input.
    info.stopOffset = bytes.size();
    return info;
}

} // namespace zelkor9
