#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelkor9 {

// The mouse's USB vendor id, and the same id as it appears in device paths ("%.4x").
inline constexpr uint16_t kMouseVendorId = 0x04F3;
inline constexpr std::string_view kVendorFilterText = "04f3";

// The three ways the mouse can be attached; each shows up under a product id of its own.
enum class LinkKind : uint8_t {
    Wired = 0,     // USB cable
    Receiver = 1,  // 2.4 GHz USB receiver
    Bluetooth = 2, // Bluetooth LE
};

inline constexpr size_t kLinkKindCount = 3;
// The order in which a scan visits the kinds.
inline constexpr std::array<LinkKind, kLinkKindCount> kLinkKinds{
    LinkKind::Wired, LinkKind::Receiver, LinkKind::Bluetooth};

constexpr size_t LinkIndex(LinkKind kind) {
    return static_cast<size_t>(kind);
}

inline constexpr std::array<uint16_t, kLinkKindCount> kLinkProductIds{0x026E, 0x026F, 0x026D};

constexpr uint16_t ProductIdOf(LinkKind kind) {
    return kLinkProductIds[LinkIndex(kind)];
}

constexpr std::optional<LinkKind> LinkKindOfProduct(uint16_t productId) {
    for (const LinkKind kind : kLinkKinds) {
        if (ProductIdOf(kind) == productId) {
            return kind;
        }
    }
    return std::nullopt;
}

// "Wired", "Receiver" or "Bluetooth", for logs and the command-line tool.
constexpr std::string_view LinkKindName(LinkKind kind) {
    constexpr std::array<std::string_view, kLinkKindCount> names{"Wired", "Receiver", "Bluetooth"};
    return names[LinkIndex(kind)];
}

} // namespace zelkor9
