#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelkor9 {

class DpiTable;
struct ProfileSettings;

// The three lines the on-screen display shows for a profile: its DPI level ("DPI-3"), the DPI
// number of that level's X value ("1600") and the polling rate ("1000Hz").
struct OsdLines {
    std::u16string level;
    std::u16string value;
    std::u16string rate;

    friend bool operator==(const OsdLines&, const OsdLines&) = default;
};

// The lines for the profile's current DPI level and polling rate. A level beyond the eighth
// (the mouse reports what it likes) takes the first level's X value; a polling index beyond
// the table reads as the fastest rate.
OsdLines MakeOsdLines(const ProfileSettings& profile, const DpiTable& table);

// Left edge, in design pixels, of the value line of `length` characters drawn in the face
// `face`: the wide CJK face "宋体" needs other offsets than the Latin faces to look centred.
int OsdValueX(size_t length, std::u16string_view face);
// Left edge, in design pixels, of the rate line of `length` characters.
int OsdRateX(size_t length);

} // namespace zelkor9
