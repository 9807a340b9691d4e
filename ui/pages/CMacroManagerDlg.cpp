/*
 * Draws the macro manager's shell: two column titles, a close button and two dark wells for the
 * macro tree and the action list, painted between the background and the controls.
 */
#include "ui/pages/CMacroManagerDlg.h"

#include "platform/gfx/Canvas.h"
#include "ui/toolkit/UiState.h"

#include <array>

namespace zelkor9 {

namespace {

constexpr Rgb kWell{24, 24, 26};
constexpr Rgb kWellEdge{60, 60, 64};
// The tree and the action list with their scroll bars, in design pixels.
constexpr std::array<Rect, 2> kWells{{{25, 53, 187, 324}, {190, 53, 352, 324}}};

} // namespace

CMacroManagerDlg::CMacroManagerDlg(WindowSystem& system, const TextTable& texts, CDlgBase* parent)
    : CSecondaryDlg(system, texts, parent, {528, 365}, "skins/Frame_Macro_Manager.bmp") {}

void CMacroManagerDlg::InitControls(const Rect&) {
    AddText(kTreeTitleId, {24, 35, 124, 52}, kGreyText, TextFormat::Left,
            Texts().Text(kTreeTitleText));
    AddText(kListTitleId, {189, 35, 289, 52}, kGreyText, TextFormat::Left,
            Texts().Text(kListTitleText));
    AddCloseButton(505, 3);
}

void CMacroManagerDlg::DrawWindow(Canvas& dc, const Rect& client) {
    DrawBackground(dc, client);
    Frame().Draw(dc, ScaledRect(0, 0, 528, 365));
    // Both wells are given in design pixels and scaled each time the window is drawn.
    for (const Rect& well : kWells) {
        const Rect r = ScaledRect(well.left, well.top, well.right, well.bottom);
        // Filling the whole rect with the edge colour and then the rect inset by one pixel leaves
        // a one-pixel border round each well.
        dc.Fill(r, kWellEdge);
        dc.Fill({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kWell);
    }
    DrawControls(dc, client);
}

} // namespace zelkor9
