/*
 * Turns a face name, height, weight, charset and italic flag into an immutable Pango font
 * description, shared through a shared_ptr so that copies are cheap. FamiliesForFace maps the face
 * to a comma-separated fallback list and splices charset-specific families in after the first
 * name. Create sizes the font: a negative height is taken as the em size in pixels, while a
 * positive height is a cell height converted by a per-thread cached ratio from CellToEm. Measuring
 * and resolving go through one Pango context per thread, made by SharedPangoContext.
 */
#include "platform/gfx/Font.h"

#include "platform/gfx/GfxDetail.h"
#include "text/Utf.h"

#include <array>
#include <cmath>
#include <map>
#include <pango/pangocairo.h>
#include <tuple>

namespace zelkor9 {

namespace {

// Used when Create gets a height of 0, and as Data's initial pixelSize.
constexpr int kDefaultCellHeight = 12;
// Appended after any face not in kFaceTable, and used alone when the face is empty.
constexpr const char* kLastResort = "DejaVu Sans,sans-serif";

struct FaceFamilies {
    std::string_view face;
    std::string_view families;
};

// Faces of the system's settings and what stands in for each where it is not installed.
constexpr std::string_view kTahomaFamilies = "Tahoma,Wine Tahoma,DejaVu Sans,sans-serif";
constexpr std::string_view kSongFamilies =
    "SimSun,Noto Sans CJK SC,WenQuanYi Micro Hei,WenQuanYi Zen Hei,Droid Sans Fallback,"
    "DejaVu Sans,sans-serif";
constexpr std::string_view kYaHeiFamilies =
    "Microsoft YaHei,Noto Sans CJK SC,WenQuanYi Micro Hei,WenQuanYi Zen Hei,"
    "Droid Sans Fallback,DejaVu Sans,sans-serif";
// Faces are matched exactly against the cleaned name, and the first entry found wins. Several
// faces share one family list.
constexpr std::array<FaceFamilies, 10> kFaceTable{{
    {"Tahoma", kTahomaFamilies},
    {"MS Shell Dlg", kTahomaFamilies},
    {"MS Shell Dlg 2", kTahomaFamilies},
    {"MS Sans Serif", kTahomaFamilies},
    {"宋体", kSongFamilies},
    {"SimSun", kSongFamilies},
    {"新宋体", kSongFamilies},
    {"微软雅黑", kYaHeiFamilies},
    {"Microsoft YaHei", kYaHeiFamilies},
    {"Arial", "Arial,Liberation Sans,DejaVu Sans,sans-serif"},
}};

struct CharsetFamilies {
    uint8_t charsetId;
    std::string_view families;
};
// At most one entry applies: FamiliesForFace stops at the first id that matches.
constexpr std::array<CharsetFamilies, 4> kCharsetTable{{
    {charset::kGb2312, "Noto Sans CJK SC,WenQuanYi Micro Hei,WenQuanYi Zen Hei"},
    {charset::kBig5, "Noto Sans CJK TC,AR PL UMing TW,WenQuanYi Zen Hei"},
    {charset::kShiftJis, "Noto Sans CJK JP,IPAGothic,VL Gothic"},
    {charset::kHangul, "Noto Sans CJK KR,UnDotum,NanumGothic"},
}};

// A face name as one family: a comma would split it into a list.
std::string CleanFace(std::string_view face) {
    // Commas become spaces, then leading and trailing spaces are trimmed. For example, " A,B "
    // becomes "A B", and an all-space name becomes empty.
    std::string out;
    for (const char c : face) {
        out.push_back(c == ',' ? ' ' : c);
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Em pixels per pixel of cell height (ascent + descent) for a family list and weight.
double CellToEm(const PangoFontDescription* base) {
    // Cached per thread, keyed by family list, weight and style, and never evicted. Size is not
    // part of the key because the ratio does not depend on it.
    static thread_local std::map<std::tuple<std::string, int, int>, double> cache;
    const auto key = std::make_tuple(std::string(pango_font_description_get_family(base)),
                                     static_cast<int>(pango_font_description_get_weight(base)),
                                     static_cast<int>(pango_font_description_get_style(base)));
    if (const auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    // Measures at a large em of 256 pixels so that rounding in the metrics hardly affects the
    // ratio.
    constexpr int kProbeSize = 256 * PANGO_SCALE;
    PangoFontDescription* probe = pango_font_description_copy(base);
    pango_font_description_set_absolute_size(probe, kProbeSize);
    PangoFontMetrics* metrics = pango_context_get_metrics(gfx_detail::SharedPangoContext(), probe,
                                                          pango_language_from_string("en"));
    const int cell =
        pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    pango_font_description_free(probe);
    // The ratio is em over cell. For example, a cell of 300 px at a 256 px em gives about 0.853,
    // so a 12 px cell height becomes a 10.24 px em. A zero cell falls back to 1.
    const double ratio = cell > 0 ? static_cast<double>(kProbeSize) / cell : 1.0;
    cache.emplace(key, ratio);
    return ratio;
}

} // namespace

std::string FamiliesForFace(std::string_view face, uint8_t charsetId) {
    // The face is cleaned here, so callers may pass it raw.
    const std::string clean = CleanFace(face);
    std::string families;
    for (const FaceFamilies& entry : kFaceTable) {
        if (entry.face == clean) {
            families = entry.families;
            break;
        }
    }
    if (families.empty()) {
        // An empty face gives only kLastResort. Otherwise the face leads, followed by the
        // last-resort list.
        families = clean.empty() ? std::string(kLastResort) : clean + "," + kLastResort;
    }
    for (const CharsetFamilies& entry : kCharsetTable) {
        if (entry.charsetId != charsetId) {
            continue;
        }
        // Right after the face itself, ahead of the Latin fallbacks; names already in the
        // list stay where they are.
        const std::string listed = "," + families + ",";
        std::string extra;
        size_t start = 0;
        // Splits the charset list on commas. Using <= together with the min() against npos lets
        // the last name, which has no trailing comma, be read too.
        while (start <= entry.families.size()) {
            const size_t end = std::min(entry.families.find(',', start), entry.families.size());
            const std::string name(entry.families.substr(start, end - start));
            if (listed.find("," + name + ",") == std::string::npos) {
                extra += "," + name;
            }
            start = end + 1;
        }
        const size_t comma = families.find(',');
        // Inserts the new names after the first one. For example, "F,L" with charset names
        // "C1,C2", where C2 is already listed, becomes "F,C1,L".
        families.insert(comma == std::string::npos ? families.size() : comma, extra);
        break;
    }
    return families;
}

namespace gfx_detail {

// Creates one context per thread on first call and unreferences it at thread exit. It uses grey
// antialiasing, slight hinting and hinted metrics, with English as the language.
PangoContext* SharedPangoContext() {
    struct Holder {
        PangoContext* context = nullptr;
        Holder() {
            context = pango_font_map_create_context(pango_cairo_font_map_get_default());
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
            pango_context_set_language(context, pango_language_from_string("en"));
        }
        ~Holder() { g_object_unref(context); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
    };
    static thread_local Holder holder;
    return holder.context;
}

} // namespace gfx_detail

// Fixed once Create has filled it in. It owns the Pango description, and because it cannot be
// copied, Fonts share it by pointer.
struct Font::Data {
    std::string face;
    std::string families;
    double pixelSize = kDefaultCellHeight;
    int weight = weight::kNormal;
    uint8_t charsetId = charset::kDefault;
    bool italic = false;
    PangoFontDescription* description = nullptr;

    Data() = default;
    ~Data() {
        if (description != nullptr) {
            pango_font_description_free(description);
        }
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
};

Font::Font() {
    // Shared by every default font of the thread: layouts start with one.
    static thread_local const Font kDefault = Create(std::string_view{}, 0);
    data_ = kDefault.data_;
}

Font::Font(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

Font Font::Create(std::string_view face, int height, int weightValue, uint8_t charsetId,
                  bool italic) {
    auto data = std::make_shared<Data>();
    data->face = CleanFace(face);
    data->families = FamiliesForFace(face, charsetId);
    // A weight of 0 or below means normal, and anything above 1000 is capped at 1000.
    data->weight = weightValue <= 0 ? weight::kNormal : std::min(weightValue, 1000);
    data->charsetId = charsetId;
    data->italic = italic;
    data->description = pango_font_description_new();
    pango_font_description_set_family(data->description, data->families.c_str());
    pango_font_description_set_weight(data->description, static_cast<PangoWeight>(data->weight));
    pango_font_description_set_style(data->description,
                                     italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // A negative height is taken as the em size in pixels. A positive height is a cell height,
    // converted with the measured ratio, and 0 means the default cell.
    if (height < 0) {
        data->pixelSize = -static_cast<double>(height);
    } else {
        const int cell = height == 0 ? kDefaultCellHeight : height;
        data->pixelSize = cell * CellToEm(data->description);
    }
    // Pango sizes are in Pango units, which is why the pixel size is multiplied by PANGO_SCALE.
    pango_font_description_set_absolute_size(data->description, data->pixelSize * PANGO_SCALE);
    return Font(std::move(data));
}

Font Font::Create(std::u16string_view face, int height, int weightValue, uint8_t charsetId,
                  bool italic) {
    // Converts to UTF-8 and forwards with the same arguments.
    return Create(std::string_view(ToUtf8(face)), height, weightValue, charsetId, italic);
}

Font Font::CreatePoint(std::string_view face, int tenthsOfPoint, int dpi, int weightValue) {
    // The classic rounding of a point size to a character height: tenths x dpi / 720.
    const long em = (static_cast<long>(tenthsOfPoint) * dpi + 360) / 720;
    return Create(face, -static_cast<int>(std::max(em, 1L)), weightValue);
}

const std::string& Font::Face() const {
    return data_->face;
}
const std::string& Font::Families() const {
    return data_->families;
}
double Font::PixelSize() const {
    return data_->pixelSize;
}
int Font::Weight() const {
    return data_->weight;
}
uint8_t Font::Charset() const {
    return data_->charsetId;
}
bool Font::Italic() const {
    return data_->italic;
}
const PangoFontDescription* Font::Description() const {
    return data_->description;
}

std::string Font::ResolvedFamily() const {
    // Asks the shared context which installed font actually serves the description. Returns empty
    // when none loads, and releases both the font and its description.
    PangoFont* font = pango_context_load_font(gfx_detail::SharedPangoContext(), Description());
    if (font == nullptr) {
        return {};
    }
    PangoFontDescription* actual = pango_font_describe(font);
    const char* family = pango_font_description_get_family(actual);
    std::string out = family != nullptr ? family : "";
    pango_font_description_free(actual);
    g_object_unref(font);
    return out;
}

bool Font::operator==(const Font& other) const {
    // Sharing the same Data is a shortcut. Otherwise face and charset are not compared directly,
    // so two faces that map to the same family list and size compare equal.
    if (data_ == other.data_) {
        return true;
    }
    return data_->families == other.data_->families && data_->pixelSize == other.data_->pixelSize &&
           data_->weight == other.data_->weight && data_->italic == other.data_->italic;
}

} // namespace zelkor9
