#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Declared as Pango does, so users of this header need no Pango include path.
typedef struct _PangoFontDescription PangoFontDescription;

namespace zelkor9 {

// Character sets a font may be asked for, with the values the system's font settings use.
namespace charset {
constexpr uint8_t kDefault = 1;
constexpr uint8_t kShiftJis = 128;
constexpr uint8_t kHangul = 129;
constexpr uint8_t kGb2312 = 134;
constexpr uint8_t kBig5 = 136;
} // namespace charset

namespace weight {
constexpr int kDontCare = 0; // drawn as normal
constexpr int kNormal = 400;
constexpr int kSemiBold = 600;
constexpr int kBold = 700;
} // namespace weight

// A font as a face name, a pixel height, a weight and a character set; immutable and cheap to
// copy (copies share one description).
//
// Face names are those of the system's settings ("Tahoma", "宋体", "微软雅黑"). Each maps to
// a list of families tried in order, so a missing face falls back to one that is installed:
// "Tahoma" to a sans of similar metrics, the Chinese faces to CJK families; Pango then falls
// back per character for anything the chosen family lacks. A CJK character set puts CJK
// families right after the face.
//
// Height follows the classic convention: positive is the cell height (ascent + descent) in
// pixels, negative is the character (em) height, 0 a default of 12 pixels of cell. The cell
// height is converted with the metrics of the family that will actually draw, so a 16 pixel
// font fills 16 pixel rows whichever face is installed.
//
// UI thread only (the font metrics come from the thread's Pango font map).
class Font {
public:
    // A default font: the fallback sans, 12 pixel cell.
    Font();
    static Font Create(std::string_view face, int height, int weight = weight::kDontCare,
                       uint8_t charsetId = charset::kDefault, bool italic = false);
    static Font Create(std::u16string_view face, int height, int weight = weight::kDontCare,
                       uint8_t charsetId = charset::kDefault, bool italic = false);
    // A point-sized font (tenths of a point at `dpi` dots per inch), as edit boxes use.
    static Font CreatePoint(std::string_view face, int tenthsOfPoint, int dpi,
                            int weight = weight::kDontCare);

    const std::string& Face() const;
    // The comma-separated family list handed to Pango.
    const std::string& Families() const;
    // The em size in pixels, fractional when a cell height was converted.
    double PixelSize() const;
    int Weight() const;
    uint8_t Charset() const;
    bool Italic() const;
    // The family fontconfig picks for Latin text: "DejaVu Sans" where "Tahoma" is not
    // installed, for example.
    std::string ResolvedFamily() const;

    // Equal fonts draw the same; layouts use this to know when to rebuild.
    bool operator==(const Font& other) const;

    // Owned by the font; valid while any copy of it lives.
    const PangoFontDescription* Description() const;

private:
    struct Data;
    explicit Font(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> data_;
};

// The families tried for `face` (exposed for tests and diagnostics).
std::string FamiliesForFace(std::string_view face, uint8_t charsetId);

} // namespace zelkor9
