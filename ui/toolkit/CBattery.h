#pragma once

#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

namespace zelkor9 {

// The battery gauge: an empty battery with the full one's rows drawn from the bottom up to
// the level, or the charging picture, or a full battery with a bolt. Never takes input; its
// id is always 3406.
class CBattery : public CControlBase {
public:
    static constexpr unsigned kId = 3406;
    static constexpr int kModeLevel = 0;
    static constexpr int kModeCharging = 1;
    static constexpr int kModeCharged = 2;
    // The fill runs over kFillHeight rows starting kFillOffset rows below the image's top.
    static constexpr int kFillOffset = 7;
    static constexpr int kFillHeight = 50;

    CBattery(MessageTarget* parent, unsigned id, const Rect& bounds, std::u16string caption,
             int visible = 1, int shown = 1, int disabled = 1);

    void Draw(Canvas& dc, const Rect& update) override;
    void ReleaseImages() override;

    bool LoadImages(std::string_view full, std::string_view empty, std::string_view charging,
                    std::string_view bolt);
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    void SetLevel(int percent) { level_ = percent; }
    int Level() const { return level_; }
    void SetChargingLevel(int percent) { chargingLevel_ = percent; }
    int ChargingLevel() const { return chargingLevel_; }

    struct FillRows {
        Rect dest;   // where the rows go
        Rect source; // rows of an image of `imageSize`
    };
    // The rows of an image of `imageSize` shown for `percent` (taken as 0 to 100): at least
    // one design row of fill.
    FillRows Fill(int percent, Size imageSize) const;

    const SkinImage& FullImage() const { return full_; }
    const SkinImage& EmptyImage() const { return empty_; }
    const SkinImage& ChargingImage() const { return charging_; }
    const SkinImage& BoltImage() const { return bolt_; }

private:
    SkinImage full_;
    SkinImage empty_;
    SkinImage charging_;
    SkinImage bolt_;
    int mode_ = kModeLevel;
    int level_ = 100;
    int chargingLevel_ = 25;
};

} // namespace zelkor9
