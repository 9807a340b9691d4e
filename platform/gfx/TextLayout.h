#pragma once

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

#include <string>
#include <string_view>

typedef struct _PangoLayout PangoLayout;

namespace zelkor9 {

class Canvas;

// Text format flags, with the values and meanings of the classic DrawText flags, so formats
// written as numbers (0x40024 for single line, vertically centred, word ellipsis) work as
// they stand.
//
// - Horizontal: Left (0), Center, Right, in the rectangle less the margins.
// - Vertical: Top (0), VCenter, Bottom; VCenter and Bottom act only with SingleLine, so a text
//   of several lines always starts at the top.
// - SingleLine: one line; line feeds and carriage returns show as spaces.
// - WordBreak (without SingleLine): lines wrap at word boundaries to the width. Without it
//   only line feeds start a new line.
// - EndEllipsis, WordEllipsis: a line too long for the width ends in "…"; with WordBreak the
//   last line that fits does. PathEllipsis puts the "…" in the middle.
// - EditControl (with WordBreak): a last line that would only partly fit is left out.
// - NoClip: draws outside the rectangle too; otherwise the text is clipped to it.
// The '&' of a text is drawn as it is, always: a profile or macro name is never taken for a
// mnemonic marker (NoPrefix is accepted and changes nothing).
struct TextFormat {
    static constexpr unsigned Top = 0x0;
    static constexpr unsigned Left = 0x0;
    static constexpr unsigned Center = 0x1;
    static constexpr unsigned Right = 0x2;
    static constexpr unsigned VCenter = 0x4;
    static constexpr unsigned Bottom = 0x8;
    static constexpr unsigned WordBreak = 0x10;
    static constexpr unsigned SingleLine = 0x20;
    static constexpr unsigned ExpandTabs = 0x40;
    static constexpr unsigned NoClip = 0x100;
    static constexpr unsigned NoPrefix = 0x800;
    static constexpr unsigned EditControl = 0x2000;
    static constexpr unsigned PathEllipsis = 0x4000;
    static constexpr unsigned EndEllipsis = 0x8000;
    static constexpr unsigned WordEllipsis = 0x40000;
};

// Space kept free inside the rectangle on the left and on the right.
struct TextMargins {
    int left = 0;
    int right = 0;

    bool operator==(const TextMargins&) const = default;
};

// A text laid out for one rectangle, kept between paints: Set compares what it is given with
// what it holds and lays out again only when the text, font, rectangle size, format or
// margins changed (a move of the rectangle only moves it). Drawing then costs the glyphs
// alone; the colour is chosen per draw.
//
// UI thread only. Move-only.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(TextLayout&& other) noexcept;
    TextLayout& operator=(TextLayout&& other) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Returns true when it laid the text out again.
    bool Set(std::u16string_view text, const Font& font, const Rect& rect, unsigned format,
             TextMargins margins = {});
    bool Set(std::string_view utf8, const Font& font, const Rect& rect, unsigned format,
             TextMargins margins = {});

    void Draw(Canvas& canvas, Rgb colour) const;

    const Rect& GetRect() const { return rect_; }
    // Size of the laid-out text (after wrapping and ellipsis), in pixels.
    Size Extent() const { return extent_; }
    // Where the text's logical box lands in the canvas.
    Rect TextBounds() const;
    int LineCount() const;
    // Whether some of the text was replaced by "…".
    bool IsEllipsized() const;
    bool IsEmpty() const { return utf8_.empty(); }

private:
    void Build();

    PangoLayout* layout_ = nullptr;
    std::u16string utf16_; // as given, when given as UTF-16 (compared without converting)
    bool fromUtf16_ = false;
    std::string utf8_;
    Font font_;
    Rect rect_;
    unsigned format_ = 0;
    TextMargins margins_;
    Size extent_;
    Point offset_; // text origin relative to rect_'s top-left
    Rect clip_;    // relative to rect_'s top-left; empty when no clip is needed
    bool clipped_ = false;
};

// The size DrawText would give `text`: its lines laid out for `width` pixels (wrapping only
// with WordBreak; width <= 0 means unlimited), as the classic "calculate rectangle" call.
Size MeasureText(std::u16string_view text, const Font& font, unsigned format, int width = 0);
Size MeasureText(std::string_view utf8, const Font& font, unsigned format, int width = 0);

} // namespace zelkor9
