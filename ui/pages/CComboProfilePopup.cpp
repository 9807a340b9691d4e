/*
 * Shows the profile chooser as a fixed column of six rows: the header row, then up to five shown
 * profiles. BuildItems copies the shown-profile order, names and current profile from the settings
 * into the rows and sizes the window; drawing, hit tests and pointer handlers then use those rows
 * only. hot_ is the index of the highlighted profile row, moved on hover and cleared by a press or
 * release elsewhere, so a left release chooses only the row the press began on.
 */
#include "ui/pages/CComboProfilePopup.h"

#include "model/Settings.h"
#include "platform/gfx/Canvas.h"
#include "text/TextTable.h"
#include "ui/toolkit/UiState.h"

namespace zelkor9 {

namespace {

constexpr unsigned kRowText =
    TextFormat::SingleLine | TextFormat::VCenter | TextFormat::WordEllipsis | TextFormat::NoPrefix;
// The part of the header picture the header row shows.
constexpr Rect kHeaderSource{0, 0, CComboProfilePopup::kWidth, CComboProfilePopup::kRowHeight};

} // namespace

CComboProfilePopup::CComboProfilePopup(WindowSystem& system, const TextTable& texts,
                                       const Settings& settings)
    : CWndPopup(system, kKind), texts_(texts), settings_(settings) {
    header_.Load(kHeaderImage);
}

// hot_ and currentRow_ are reset because every build replaces the rows; a current profile not
// among the shown rows leaves currentRow_ at 0.
void CComboProfilePopup::BuildItems() {
    rows_.clear();
    hot_ = -1;
    currentRow_ = 0;
    const ProfileList list = settings_.ShownProfiles();
    const int current = settings_.CurrentProfile();
    rows_.reserve(kRowCount);
    for (int i = 0; i < kRowCount; ++i) {
        Row row;
        row.id = kHeaderRow + i;
        // Row i spans design pixels 25i to 25(i+1) before scaling; e.g. row 2 (id 3) covers 50 to
        // 75.
        row.rect = {0, Scaled(kRowHeight * i), Scaled(kWidth), Scaled(kRowHeight * (i + 1))};
        if (row.id == kHeaderRow) {
            row.text = texts_.Text(kHeaderText);
        } else if (const int position = row.id - kFirstProfileRow; position < list.count) {
            row.profile = list.order[static_cast<size_t>(position)];
            row.text = settings_.profiles[static_cast<size_t>(row.profile)].OptionValue(
                Option::ProfileName);
            if (row.profile == current) {
                currentRow_ = row.id;
            }
        }
        rows_.push_back(std::move(row));
    }
    SizeWindow({Scaled(kWidth), Scaled(kRowHeight * kRowCount)});
}

int CComboProfilePopup::HotRow() const {
    // Turns the index in hot_ into a row id.
    return hot_ >= 0 ? rows_[static_cast<size_t>(hot_)].id : 0;
}

void CComboProfilePopup::DrawItems(Canvas& dc, const Rect&) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.id == kHeaderRow) {
            header_.Draw(dc, row.rect, kHeaderSource);
            row.layout.Set(row.text, GetFont(), row.rect, TextFormat::Left | kRowText);
            row.layout.Draw(dc, kTextColour);
            continue;
        }
        const bool hot = static_cast<int>(i) == hot_;
        // The hot colour wins over the current colour, so the current row looks hot while under
        // the pointer.
        dc.Fill(row.rect, hot ? kHotColour : row.id == currentRow_ ? kCurrentColour : kRowColour);
        if (!row.text.empty()) {
            row.layout.Set(row.text, GetFont(), row.rect, TextFormat::Center | kRowText);
            row.layout.Draw(dc, hot ? kHotTextColour : kTextColour);
        }
    }
}

int CComboProfilePopup::ProfileRowAt(int x, int y) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Only rows holding a profile can be hit, so the header and empty rows never become hot or
        // send a message.
        if (rows_[i].profile >= 0 && rows_[i].rect.Contains(Point{x, y})) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CComboProfilePopup::HotContains(int x, int y) const {
    return hot_ >= 0 && rows_[static_cast<size_t>(hot_)].rect.Contains(Point{x, y});
}

bool CComboProfilePopup::OnItemHover(int x, int y) {
    const int row = ProfileRowAt(x, y);
    if (row == hot_) {
        return false;
    }
    hot_ = row;
    return true;
}

bool CComboProfilePopup::OnItemPress(int x, int y) {
    // A press outside the hot row drops the highlight, and true reports that change.
    if (hot_ >= 0 && !HotContains(x, y)) {
        hot_ = -1;
        return true;
    }
    return false;
}

bool CComboProfilePopup::OnItemRelease(int x, int y) {
    if (hot_ < 0) {
        return false;
    }
    if (!HotContains(x, y)) {
        // Released away from the row the press began on: no choice.
        hot_ = -1;
        return true;
    }
    SendToOwner(ResultMessage(), kChoose, rows_[static_cast<size_t>(hot_)].id);
    return false;
}

bool CComboProfilePopup::OnItemRightRelease(int x, int y) {
    if (const int row = ProfileRowAt(x, y); row >= 0) {
        SendToOwner(ResultMessage(), kOpenMenu, rows_[static_cast<size_t>(row)].id);
    }
    return false;
}

} // namespace zelkor9
