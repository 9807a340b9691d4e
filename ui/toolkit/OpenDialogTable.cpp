/*
 * Keeps a process-wide list of open dialogs in a fixed array of ten slots, filled from the front
 * and kept packed. Register and Unregister maintain it, Contains and Slots read it, and CloseAll
 * calls OnClose on each dialog still listed.
 */
#include "ui/toolkit/OpenDialogTable.h"

#include "ui/toolkit/CDlgBase.h"

#include <algorithm>

namespace zelkor9 {

namespace {

std::array<CDlgBase*, OpenDialogTable::kSlots>& Table() {
    static std::array<CDlgBase*, OpenDialogTable::kSlots> table{};
    return table;
}

} // namespace

bool OpenDialogTable::Register(CDlgBase* dialog) {
    auto& table = Table();
    // Rejecting duplicates keeps each dialog in at most one slot, so a single removal in
    // Unregister takes it out fully.
    if (dialog == nullptr || Contains(dialog)) {
        return false;
    }
    const auto empty = std::find(table.begin(), table.end(), nullptr);
    if (empty == table.end()) {
        return false;
    }
    *empty = dialog;
    return true;
}

void OpenDialogTable::Unregister(CDlgBase* dialog) {
    auto& table = Table();
    const auto it = std::find(table.begin(), table.end(), dialog);
    // The null check is needed because searching for nullptr would match an empty slot.
    if (dialog == nullptr || it == table.end()) {
        return;
    }
    // Shifting the later entries down keeps the listed dialogs packed at the front, in the order
    // they registered.
    std::move(it + 1, table.end(), it);
    table.back() = nullptr;
}

bool OpenDialogTable::Contains(const CDlgBase* dialog) {
    const auto& table = Table();
    return dialog != nullptr && std::find(table.begin(), table.end(), dialog) != table.end();
}

const std::array<CDlgBase*, OpenDialogTable::kSlots>& OpenDialogTable::Slots() {
    return Table();
}

void OpenDialogTable::CloseAll() {
    // A dialog's close may open or end others: work on a copy, asking only those still in.
    const auto copy = Table();
    for (CDlgBase* dialog : copy) {
        if (dialog != nullptr && Contains(dialog)) {
            dialog->OnClose();
        }
    }
}

void OpenDialogTable::Clear() {
    Table().fill(nullptr);
}

} // namespace zelkor9
