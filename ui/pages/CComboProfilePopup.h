#pragma once

#include "platform/gfx/TextLayout.h"
#include "ui/toolkit/CWndPopup.h"
#include "ui/toolkit/SkinImage.h"

#include <string>
#include <vector>

namespace zelkor9 {

class Settings;
class TextTable;

// The profile chooser that opens from the profile header: a header row (language text 10
// over its picture) and one row per shown profile, in the order of the shown-profile list.
// The current profile's row is marked, the row under the pointer highlighted.
//
// Messages to the owner, all with the result message given to Create:
// - left release on the profile row where the press began: wParam kChoose, lParam the row id
//   (2 + list position); the owner selects that profile;
// - right release on a profile row: wParam kOpenMenu, lParam the row id; the owner opens the
//   profile menu for it.
// The header row and rows without a profile send nothing. Dismissal sends 1126 (kind 7).
//
// Names, count and current profile are read from the settings when the popup is built; the
// settings and the texts must outlive the popup.
class CComboProfilePopup : public CWndPopup {
public:
    static constexpr int kKind = 7;
    static constexpr uintptr_t kChoose = 2;
    static constexpr uintptr_t kOpenMenu = 11;
    static constexpr int kHeaderRow = 1;
    static constexpr int kFirstProfileRow = 2;
    static constexpr int kRowCount = 6;
    static constexpr int kHeaderText = 10;
    static constexpr const char* kHeaderImage = "skins/header2_nr.png";
    // Design pixels.
    static constexpr int kWidth = 230;
    static constexpr int kRowHeight = 25;
    static constexpr Rgb kRowColour{31, 31, 31};
    static constexpr Rgb kCurrentColour{120, 0, 0};
    static constexpr Rgb kHotColour{55, 55, 55};
    static constexpr Rgb kTextColour{180, 180, 180};
    static constexpr Rgb kHotTextColour{255, 255, 255};

    struct Row {
        int id = 0;
        int profile = -1; // the profile shown in the row; -1 for the header and empty rows
        std::u16string text;
        Rect rect;
        mutable TextLayout layout;
    };

    CComboProfilePopup(WindowSystem& system, const TextTable& texts, const Settings& settings);

    const std::vector<Row>& Rows() const { return rows_; }
    // Id of the row under the pointer (a profile row), 0 for none.
    int HotRow() const;
    // Id of the current profile's row, 0 when it has none.
    int CurrentRow() const { return currentRow_; }

protected:
    void DrawItems(Canvas& dc, const Rect& client) override;
    void BuildItems() override;
    bool OnItemHover(int x, int y) override;
    bool OnItemPress(int x, int y) override;
    bool OnItemRelease(int x, int y) override;
    bool OnItemRightRelease(int x, int y) override;

private:
    // Index of the profile row containing the point, -1 for none.
    int ProfileRowAt(int x, int y) const;
    bool HotContains(int x, int y) const;

    const TextTable& texts_;
    const Settings& settings_;
    SkinImage header_;
    std::vector<Row> rows_;
    int hot_ = -1; // index into rows_
    int currentRow_ = 0;
};

} // namespace zelkor9
