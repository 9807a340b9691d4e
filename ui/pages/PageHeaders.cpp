/*
 * Decides which page headers stay open after a header click. HeaderIndex turns a header id into
 * its column position in kHeaderIds, which is also the index into the open-state array.
 * ApplyHeaderRule finds the clicked header's entry in kRules and walks that entry's search order,
 * keeping the first open header and closing the later ones. It then closes the entry's
 * always-closed pair.
 */
#include "ui/pages/PageHeaders.h"

namespace zelkor9 {
namespace {

// For each entry, clicked, the five searched ids and the two alsoClosed ids together cover all
// eight header ids once.
struct HeaderRule {
    unsigned clicked;
    std::array<unsigned, 5> searched;
    std::array<unsigned, 2> alsoClosed;
};

constexpr std::array<HeaderRule, kHeaderCount> kRules{{
    {3001, {3002, 3004, 3011, 3012, 3003}, {3014, 3013}},
    {3002, {3001, 3004, 3011, 3012, 3003}, {3014, 3013}},
    {3004, {3001, 3002, 3011, 3012, 3003}, {3014, 3013}},
    {3011, {3001, 3002, 3004, 3012, 3003}, {3014, 3013}},
    {3012, {3001, 3002, 3004, 3011, 3003}, {3014, 3013}},
    {3003, {3001, 3002, 3004, 3011, 3012}, {3014, 3013}},
    {3014, {3001, 3002, 3004, 3011, 3003}, {3012, 3013}},
    {3013, {3001, 3002, 3004, 3011, 3003}, {3012, 3014}},
}};

} // namespace

std::optional<std::size_t> HeaderIndex(unsigned id) {
    for (std::size_t i = 0; i < kHeaderIds.size(); ++i) {
        if (kHeaderIds[i] == id) {
            return i;
        }
    }
    return std::nullopt;
}

std::array<bool, kHeaderCount> ApplyHeaderRule(std::array<bool, kHeaderCount> open,
                                               unsigned clickedHeader) {
    const std::optional<std::size_t> clicked = HeaderIndex(clickedHeader);
    // An unknown id, or a header this click just closed, leaves every state as it came in.
    if (!clicked || !open[*clicked]) {
        return open;
    }
    const HeaderRule* rule = nullptr;
    for (const HeaderRule& candidate : kRules) {
        if (candidate.clicked == clickedHeader) {
            rule = &candidate;
        }
    }
    if (rule == nullptr) {
        return open;
    }
    // Example: clicking 3004 with 3002 and 3011 open searches 3001 (closed), then 3002 (kept),
    // then closes 3011, 3012 and 3003. Afterwards 3014 and 3013 close too, leaving 3004 and 3002
    // open.
    bool keptOne = false;
    for (const unsigned id : rule->searched) {
        // The dereference relies on every id in kRules appearing in kHeaderIds, which holds for
        // the table above.
        const std::size_t i = *HeaderIndex(id);
        if (keptOne) {
            open[i] = false;
        } else if (open[i]) {
            keptOne = true;
        }
    }
    // The always-closed pair only closes when a searched header was kept open, so a click with
    // nothing else open leaves them as they were.
    if (keptOne) {
        for (const unsigned id : rule->alsoClosed) {
            open[*HeaderIndex(id)] = false;
        }
    }
    return open;
}

} // namespace zelkor9
