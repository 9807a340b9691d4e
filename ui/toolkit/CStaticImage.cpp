/*
 * Draws one skin image through ControlPainter and never takes input. The constructor ignores its
 * disabled argument and always passes 1, and the load and release calls act on the single stored
 * image.
 */
#include "ui/toolkit/CStaticImage.h"

#include "ui/toolkit/ControlPainter.h"

namespace zelkor9 {

CStaticImage::CStaticImage(MessageTarget* parent, unsigned id, const Rect& bounds,
                           std::u16string caption, int visible, int shown, int)
    : CControlBase(parent, id, bounds, std::move(caption), visible, shown, 1, 1) {}

void CStaticImage::Draw(Canvas& dc, const Rect&) {
    ControlPainter::Paint(dc, *this);
}

void CStaticImage::ReleaseImages() {
    image_.Release();
}

bool CStaticImage::LoadImage(std::string_view name) {
    return image_.Load(name);
}

} // namespace zelkor9
