#pragma once

#include <array>
#include <cstddef>

namespace zelkor9 {

class CDlgBase;

// The secondary dialogs that are open, so the main window can close them all when it hides
// after the mouse went away and when it exits. Ten slots; a dialog that finds them all taken
// is not registered. UI thread only.
class OpenDialogTable {
public:
    static constexpr size_t kSlots = 10;

    // Stores `dialog` in the first empty slot; false when all are taken or it is already in.
    static bool Register(CDlgBase* dialog);
    // Removes `dialog`, moving the later entries one slot down.
    static void Unregister(CDlgBase* dialog);
    static bool Contains(const CDlgBase* dialog);
    static const std::array<CDlgBase*, kSlots>& Slots();
    // Asks every registered dialog to close (as a close request from the desktop would).
    static void CloseAll();
    // Empties the table (tests).
    static void Clear();
};

} // namespace zelkor9
