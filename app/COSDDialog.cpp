#include "app/COSDDialog.h"

#include "platform/gfx/Canvas.h"
#include "platform/gfx/TextLayout.h"
#include "ui/toolkit/UiState.h"

#include <utility>

namespace zelkor9 {

namespace {

// Font A carries the level, rate and name lines, font B the DPI value.
constexpr int kSmallHeight = 24;
constexpr int kSmallWeight = weight::kBold;
constexpr int kLargeHeight = 48;
constexpr int kLargeWeight = weight::kNormal;

// Places of the lines, design pixels (the value line's x depends on its length).
constexpr Point kLevelAt{58, 20};
constexpr int kValueY = 44;
constexpr int kRateY = 92;
constexpr Point kNameAt{57, 116};

// Text drawn from its top-left corner, like a plain text-out: one line, never clipped.
constexpr unsigned kTextOut = TextFormat::Left | TextFormat::Top | TextFormat::SingleLine |
                              TextFormat::NoClip | TextFormat::NoPrefix;

} // namespace

COSDDialog::COSDDialog(WindowSystem& system) : system_(system) {}

COSDDialog::~COSDDialog() = default;

bool COSDDialog::Open() {
    if (window_ != nullptr) {
        return true;
    }
    const Rect work = system_.WorkArea();
    const int width = Scaled(kWidth);
    const int height = Scaled(kHeight);
    WindowParams params;
    params.bounds = Rect::FromXywh(work.right - width, work.bottom - height, width, height);
    params.topMost = true;
    params.taskbar = false;
    window_ = system_.CreateDialog(params, *this);
    if (window_ == nullptr) {
        return false;
    }
    face_ = ControlFontFace;
    small_ = Font::Create(std::u16string_view(face_), Scaled(kSmallHeight), kSmallWeight,
                          charset::kDefault);
    large_ = Font::Create(std::u16string_view(face_), Scaled(kLargeHeight), kLargeWeight,
                          charset::kDefault);
    window_->Show(false);
    // Opacity set before the window is shown is lost on some desktops.
    window_->SetOpacity(kAlpha / 255.0);
    return true;
}

void COSDDialog::SetLines(const OsdLines& lines, std::u16string profileName) {
    lines_ = lines;
    profileName_ = std::move(profileName);
    if (window_ != nullptr) {
        window_->InvalidateAll();
        window_->Update();
    }
}

void COSDDialog::Close() {
    window_.reset();
}

void COSDDialog::OnPaint(Canvas& canvas, const Rect&) {
    canvas.Fill(canvas.Bounds(), kFill);
    const auto at = [](int x, int y, const Canvas& c) {
        return Rect{Scaled(x), Scaled(y), c.Width(), c.Height()};
    };
    canvas.DrawText(lines_.level, at(kLevelAt.x, kLevelAt.y, canvas), small_, kTextColour,
                    kTextOut);
    canvas.DrawText(lines_.value, at(OsdValueX(lines_.value.size(), face_), kValueY, canvas),
                    large_, kTextColour, kTextOut);
    canvas.DrawText(lines_.rate, at(OsdRateX(lines_.rate.size()), kRateY, canvas), small_,
                    kTextColour, kTextOut);
    canvas.DrawText(profileName_, at(kNameAt.x, kNameAt.y, canvas), small_, kTextColour, kTextOut);
}

} // namespace zelkor9
