#pragma once

#include "platform/gfx/Region.h"
#include "ui/toolkit/CControlBase.h"
#include "ui/toolkit/SkinImage.h"

#include <array>

namespace zelkor9 {

// The power-down dial: a half disc of eight triangular sectors around an apex; a click
// releases on a sector selects it and its value (minutes). One image per selected sector.
// Its id is always 3500.
class CPowerManageButton : public CControlBase {
public:
    static constexpr unsigned kId = 3500;
    static constexpr int kSectors = 8;
    static constexpr std::array<int, kSectors> kValues{1, 2, 3, 4, 5, 8, 10, 20};

    CPowerManageButton(MessageTarget* parent, unsigned id, const Rect& bounds,
                       std::u16string caption, unsigned textFormat, int visible = 1, int shown = 1,
                       int disabled = 0);

    void Draw(Canvas& dc, const Rect& update) override;
    void SetBounds(int left, int top, int right, int bottom) override;
    bool OnMouseMove(unsigned flags, int x, int y) override;
    bool OnLButtonDown(unsigned flags, int x, int y) override;
    bool OnLButtonUp(unsigned flags, int x, int y) override;
    void ReleaseImages() override;

    // Loads the image of each sector, `names[i]` for sector i.
    bool LoadImages(const std::array<std::string_view, kSectors>& names);
    int SelectedSector() const { return sector_; }
    int SelectedValue() const { return value_; }
    // Selects a sector (clamped to 0..7) and its value.
    void SetSelectedSector(int sector);
    // Selects the sector of `value`; false (nothing changes) when no sector has it.
    bool SetSelectedValue(int value);
    // The first sector containing the client point, or -1.
    int SectorAt(int x, int y) const;
    const Region& SectorRegion(int sector) const { return regions_[static_cast<size_t>(sector)]; }

    const SkinImage& CurrentImage() const { return images_[static_cast<size_t>(sector_)]; }

private:
    void BuildRegions();

    std::array<SkinImage, kSectors> images_;
    std::array<Region, kSectors> regions_;
    int sector_ = 0;
    int value_ = 6;
};

} // namespace zelkor9
