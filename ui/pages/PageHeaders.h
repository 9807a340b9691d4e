#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace zelkor9 {

// Control groups of the main window, in the order InitControls fills them.
namespace MainGroup {
inline constexpr int kCommon = 0;
inline constexpr int kDpi = 1;      // header 3001
inline constexpr int kLighting = 2; // 3002
inline constexpr int kPointer = 3;  // 3003
inline constexpr int kPolling = 4;  // 3004
inline constexpr int kLiftOff = 5;  // 3011
inline constexpr int kDebounce = 6; // 3012
inline constexpr int kPairing = 7;  // 3013
inline constexpr int kMotion = 8;   // 3014
} // namespace MainGroup

inline constexpr std::size_t kHeaderCount = 8;

// The page headers in the order the right-hand column stacks them.
inline constexpr std::array<unsigned, kHeaderCount> kHeaderIds{3001, 3002, 3004, 3011,
                                                               3012, 3003, 3014, 3013};
// The control group each header opens, by column position.
inline constexpr std::array<int, kHeaderCount> kHeaderGroups{
    MainGroup::kDpi,      MainGroup::kLighting, MainGroup::kPolling, MainGroup::kLiftOff,
    MainGroup::kDebounce, MainGroup::kPointer,  MainGroup::kMotion,  MainGroup::kPairing};

// Column position of header `id`; empty for an id that is no page header.
std::optional<std::size_t> HeaderIndex(unsigned id);

// At most two pages are open at once. `open` holds the open states, by column position,
// with the clicked header already toggled; the result is the open states after the rule.
// When the clicked header is now open, the first open header of its search order stays
// open, the later ones of that order close, and so do the headers the click always closes;
// when none of the searched headers is open, nothing else changes.
std::array<bool, kHeaderCount> ApplyHeaderRule(std::array<bool, kHeaderCount> open,
                                               unsigned clickedHeader);

} // namespace zelkor9
