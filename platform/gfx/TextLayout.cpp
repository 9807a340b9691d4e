/*
 * Lays out text with Pango for one rectangle and caches the result between paints. Set stores the
 * text and compares it with what it already holds, then calls Build only when something other than
 * the rectangle's position changed. Build runs Configure on a layout that is created once from the
 * shared Pango context. It then works out the text extent, the text origin inside the rectangle,
 * and the clip. Draw uses only those cached values and the caller's colour. MeasureText runs the
 * same Configure on a throwaway layout, so measured and drawn sizes follow the same rules.
 */
#include "platform/gfx/TextLayout.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/GfxDetail.h"
#include "text/Utf.h"

#include <algorithm>
#include <pango/pangocairo.h>
#include <utility>

namespace zelkor9 {

namespace {

// EndEllipsis and WordEllipsis both map to ellipsizing at the end, and they are tested first, so
// either one wins over PathEllipsis when both are set.
PangoEllipsizeMode EllipsizeMode(unsigned format) {
    if ((format & (TextFormat::EndEllipsis | TextFormat::WordEllipsis)) != 0) {
        return PANGO_ELLIPSIZE_END;
    }
    if ((format & TextFormat::PathEllipsis) != 0) {
        return PANGO_ELLIPSIZE_MIDDLE;
    }
    return PANGO_ELLIPSIZE_NONE;
}

// Center is tested before Right, so a format carrying both bits (0x3) centres.
PangoAlignment Alignment(unsigned format) {
    if ((format & TextFormat::Center) != 0) {
        return PANGO_ALIGN_CENTER;
    }
    if ((format & TextFormat::Right) != 0) {
        return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

// A single line shows line breaks as spaces rather than as symbols.
std::string OneLine(std::string_view utf8) {
    // Replacing byte by byte works because '\n' and '\r' are single bytes in UTF-8 and never occur
    // inside a multibyte sequence. A CRLF pair therefore becomes two spaces.
    std::string out(utf8);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return out;
}

// Lays `utf8` out in `layout` for a box `boxWidth` wide and `boxHeight` high (a height of 0 or
// less leaves the height free). Alignment of a single line is left to the caller.
void Configure(PangoLayout* layout, std::string_view utf8, const Font& font, unsigned format,
               int boxWidth, int boxHeight) {
    const bool singleLine = (format & TextFormat::SingleLine) != 0;
    // WordBreak is ignored under SingleLine, so format 0x30 lays out as one line without wrapping.
    const bool wrap = !singleLine && (format & TextFormat::WordBreak) != 0;
    const PangoEllipsizeMode ellipsize = EllipsizeMode(format);
    const std::string text = singleLine ? OneLine(utf8) : std::string(utf8);

    // Alignment stays where the format puts it whatever the script's direction.
    pango_layout_set_auto_dir(layout, FALSE);
    // Single-paragraph mode together with OneLine keeps Pango from starting a new line anywhere.
    pango_layout_set_single_paragraph_mode(layout, singleLine ? TRUE : FALSE);
    pango_layout_set_font_description(layout, font.Description());
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    // A single line is laid out left-aligned here because Build places it horizontally itself,
    // using the box width.
    pango_layout_set_alignment(layout, singleLine ? PANGO_ALIGN_LEFT : Alignment(format));
    // The layout object is reused across Build calls, so ellipsis, height, width and wrap are all
    // reset first. Without this, a width or ellipsis left over from the previous text would carry
    // into the new one.
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_height(layout, -1);
    pango_layout_set_width(layout, -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    // Pango widths are in Pango units. The clamp keeps the width at least one pixel: a box 0 wide
    // with ellipsis gets a 1-pixel width, so the text is cut to almost nothing instead of being
    // laid out unbounded.
    const int width = std::max(boxWidth, 1) * PANGO_SCALE;
    // Wrapping needs a positive width. A box of 0 or less falls through to the unwrapped branch.
    if (wrap && boxWidth > 0) {
        pango_layout_set_width(layout, width);
        // With wrapping, ellipsis is applied only when a positive height limit is also given.
        // Pango then ellipsizes the last line that fits. Without a height, the wrapped text simply
        // grows downward.
        if (ellipsize != PANGO_ELLIPSIZE_NONE && boxHeight > 0) {
            pango_layout_set_ellipsize(layout, ellipsize);
            pango_layout_set_height(layout, boxHeight * PANGO_SCALE);
        }
    } else if (ellipsize != PANGO_ELLIPSIZE_NONE && boxWidth >= 0) {
        // Each paragraph stays one line, cut to the width.
        pango_layout_set_width(layout, width);
        pango_layout_set_ellipsize(layout, ellipsize);
    }
}

} // namespace

TextLayout::TextLayout() = default;

TextLayout::~TextLayout() {
    if (layout_ != nullptr) {
        g_object_unref(layout_);
    }
}

// The source is left with no layout, so its destructor releases nothing and its Draw returns at
// once.
TextLayout::TextLayout(TextLayout&& other) noexcept
    : layout_(std::exchange(other.layout_, nullptr)), utf16_(std::move(other.utf16_)),
      fromUtf16_(other.fromUtf16_), utf8_(std::move(other.utf8_)), font_(other.font_),
      rect_(other.rect_), format_(other.format_), margins_(other.margins_), extent_(other.extent_),
      offset_(other.offset_), clip_(other.clip_), clipped_(other.clipped_) {}

TextLayout& TextLayout::operator=(TextLayout&& other) noexcept {
    if (this != &other) {
        // The current layout is released before taking the other's, so reassigning never leaks the
        // old layout.
        if (layout_ != nullptr) {
            g_object_unref(layout_);
        }
        layout_ = std::exchange(other.layout_, nullptr);
        utf16_ = std::move(other.utf16_);
        fromUtf16_ = other.fromUtf16_;
        utf8_ = std::move(other.utf8_);
        font_ = other.font_;
        rect_ = other.rect_;
        format_ = other.format_;
        margins_ = other.margins_;
        extent_ = other.extent_;
        offset_ = other.offset_;
        clip_ = other.clip_;
        clipped_ = other.clipped_;
    }
    return *this;
}

// Only the rectangle's size takes part in the comparison. rect_ is stored before the early return,
// so a moved rectangle changes where Draw places the text without a new layout. Text given as
// UTF-16 counts as unchanged only if the previous Set was also UTF-16, so switching encodings with
// equal text still rebuilds. A null layout_ means nothing has been built yet.
bool TextLayout::Set(std::u16string_view text, const Font& font, const Rect& rect, unsigned format,
                     TextMargins margins) {
    const bool same = layout_ != nullptr && fromUtf16_ && utf16_ == text && font_ == font &&
                      rect_.GetSize() == rect.GetSize() && format_ == format && margins_ == margins;
    rect_ = rect;
    if (same) {
        return false;
    }
    utf16_.assign(text);
    fromUtf16_ = true;
    utf8_ = ToUtf8(text);
    font_ = font;
    format_ = format;
    margins_ = margins;
    Build();
    return true;
}

bool TextLayout::Set(std::string_view utf8, const Font& font, const Rect& rect, unsigned format,
                     TextMargins margins) {
    const bool same = layout_ != nullptr && !fromUtf16_ && utf8_ == utf8 && font_ == font &&
                      rect_.GetSize() == rect.GetSize() && format_ == format && margins_ == margins;
    rect_ = rect;
    if (same) {
        return false;
    }
    // utf16_ is cleared so it holds no stale text that a later UTF-16 comparison could match.
    utf16_.clear();
    fromUtf16_ = false;
    utf8_.assign(utf8);
    font_ = font;
    format_ = format;
    margins_ = margins;
    Build();
    return true;
}

void TextLayout::Build() {
    if (layout_ == nullptr) {
        layout_ = pango_layout_new(gfx_detail::SharedPangoContext());
    }
    // The box width excludes the margins, but the height is the whole rectangle. For example,
    // width 100 with margins 4 and 6 gives a box 90 wide.
    const int boxWidth = rect_.Width() - margins_.left - margins_.right;
    const int boxHeight = rect_.Height();
    Configure(layout_, utf8_, font_, format_, boxWidth, boxHeight);

    PangoRectangle ink;
    PangoRectangle logical;
    // Logical extents are the box Pango reserves for the text. Ink extents are what the glyphs
    // actually cover, and they can stick out past the logical box. Both feed the clip test below.
    pango_layout_get_pixel_extents(layout_, &ink, &logical);
    extent_ = {logical.width, logical.height};

    const bool singleLine = (format_ & TextFormat::SingleLine) != 0;
    // A width of -1 means no width was set, so Pango did not align the lines and the placement is
    // done here, the same as for a single line. When a width was set, Pango has already aligned
    // within it.
    const bool widthSet = pango_layout_get_width(layout_) >= 0;
    // Centring divides as integers do (towards zero), as window text placement does.
    int x = margins_.left;
    if (singleLine || !widthSet) {
        if ((format_ & TextFormat::Center) != 0) {
            // For example, with a box 90 wide and text 51 wide, x is the left margin plus 39/2 =
            // 19. Text 101 wide gives -11/2 = -5.
            x += (boxWidth - logical.width) / 2;
        } else if ((format_ & TextFormat::Right) != 0) {
            x += boxWidth - logical.width;
        }
        // logical.x can be nonzero. Subtracting it puts the left edge of the logical box exactly
        // at x.
        x -= logical.x;
    }
    int y = 0;
    // Vertical placement applies only to single lines. Text of several lines stays at the top (y
    // 0).
    if (singleLine) {
        if ((format_ & TextFormat::VCenter) != 0) {
            y = (boxHeight - logical.height) / 2;
        } else if ((format_ & TextFormat::Bottom) != 0) {
            y = boxHeight - logical.height;
        }
    }
    offset_ = {x, y};

    // The clip is in rectangle-local coordinates and starts as the whole rectangle.
    const Rect local{0, 0, rect_.Width(), rect_.Height()};
    clip_ = local;
    if ((format_ & TextFormat::EditControl) != 0 && (format_ & TextFormat::WordBreak) != 0 &&
        !singleLine) {
        // Only whole lines: cut below the last line that fits.
        int lastBottom = 0;
        PangoLayoutIter* iter = pango_layout_get_iter(layout_);
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(iter, nullptr, &line);
            // Line extents are in Pango units. PANGO_PIXELS_CEIL rounds up, so a line reaching any
            // fraction of a pixel past boxHeight does not fit. Example: a box 40 high with
            // 18-pixel lines gives bottoms 18, 36 and 54; the loop stops at 54 and the clip bottom
            // becomes 36.
            const int bottom = y + PANGO_PIXELS_CEIL(line.y + line.height);
            if (bottom > boxHeight) {
                break;
            }
            // If even the first line does not fit, lastBottom stays 0 and the clip ends at the
            // top, so nothing is drawn.
            lastBottom = bottom;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        clip_.bottom = std::min(clip_.bottom, lastBottom);
    }
    // The drawn area is the union of the logical and ink boxes in local coordinates, so glyphs
    // that overhang the logical box count too.
    const Rect drawn = Rect::FromXywh(x + logical.x, y + logical.y, logical.width, logical.height)
                           .Union(Rect::FromXywh(x + ink.x, y + ink.y, ink.width, ink.height));
    // When everything drawn lies inside the clip, Draw skips the cairo save, clip and restore.
    // NoClip turns clipping off in every case.
    clipped_ = (format_ & TextFormat::NoClip) == 0 && !clip_.Contains(drawn);
}

// Draw positions everything from rect_'s current top-left, so a rectangle moved by Set without a
// rebuild draws in its new place.
void TextLayout::Draw(Canvas& canvas, Rgb colour) const {
    cairo_t* cr = canvas.Context();
    if (cr == nullptr || layout_ == nullptr || utf8_.empty()) {
        return;
    }
    // The save and restore around the clip leave the canvas's own clip as it was once Draw
    // returns.
    if (clipped_) {
        cairo_save(cr);
        cairo_rectangle(cr, rect_.left + clip_.left, rect_.top + clip_.top, clip_.Width(),
                        clip_.Height());
        cairo_clip(cr);
    }
    // Rgb components in 0–255 map to cairo's 0–1 range; for example, 128 becomes about 0.502.
    cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    cairo_move_to(cr, rect_.left + offset_.x, rect_.top + offset_.y);
    pango_cairo_show_layout(cr, layout_);
    // cairo_move_to left a current point in the path. Clearing the path keeps that point out of
    // later drawing on the same context.
    cairo_new_path(cr);
    if (clipped_) {
        cairo_restore(cr);
    }
}

Rect TextLayout::TextBounds() const {
    // The size is the logical extent, so these bounds leave out any ink overhang.
    return Rect::FromXywh(rect_.left + offset_.x, rect_.top + offset_.y, extent_.width,
                          extent_.height);
}

int TextLayout::LineCount() const {
    return layout_ != nullptr ? pango_layout_get_line_count(layout_) : 0;
}

bool TextLayout::IsEllipsized() const {
    return layout_ != nullptr && pango_layout_is_ellipsized(layout_) != FALSE;
}

Size MeasureText(std::string_view utf8, const Font& font, unsigned format, int width) {
    // A temporary layout is configured as Build would configure it, read once, then released.
    PangoLayout* layout = pango_layout_new(gfx_detail::SharedPangoContext());
    // Measuring never ellipsizes: the size asked for is that of the whole text.
    Configure(layout, utf8, font,
              format &
                  ~(TextFormat::EndEllipsis | TextFormat::WordEllipsis | TextFormat::PathEllipsis),
              width > 0 ? width : 0, 0);
    if (width <= 0) {
        // An unlimited width measures each paragraph at its full length.
        pango_layout_set_width(layout, -1);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {logical.width, logical.height};
}

Size MeasureText(std::u16string_view text, const Font& font, unsigned format, int width) {
    // The UTF-8 conversion is a temporary that lives until the call returns, so the string_view
    // stays valid while it is measured.
    return MeasureText(std::string_view(ToUtf8(text)), font, format, width);
}

} // namespace zelkor9
