#pragma once

// What the toolkit tests share: a recorder standing in for a dialog, a dialog with hooks, and
// a fixture with the virtual-time loop and the in-memory screen.
#include "platform/gfx/Canvas.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "tests/support/TempDir.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/Message.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <utility>
#include <vector>

namespace zelkor9 {

inline void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "Rgb(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "Rect(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace test {

struct Sent {
    unsigned number = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;

    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* out) {
    *out << "{" << s.number << ", " << s.wParam << ", " << s.lParam << "}";
}

// Stands in for a control's dialog.
class Recorder : public MessageTarget {
public:
    std::vector<Sent> sent;
    std::vector<Rect> invalidated;
    std::function<void(const Message&)> onMessage;

    intptr_t SendMessage(const Message& m) override {
        sent.push_back({m.number, m.wParam, m.lParam});
        if (onMessage) {
            onMessage(m);
        }
        return 0;
    }
    void InvalidateRect(const Rect& rect) override { invalidated.push_back(rect); }
    std::vector<Sent> Take() { return std::exchange(sent, {}); }
};

// A dialog whose controls, messages and painting a test supplies.
class TestDialog : public CDlgBase {
public:
    TestDialog(WindowSystem& system, Size size, CDlgBase* parent = nullptr,
               unsigned templateId = kSecondaryTemplate)
        : CDlgBase(system, templateId, parent) {
        SetDesignSize(size.width, size.height);
    }

    std::function<void(TestDialog&)> init;
    std::function<void(const Message&)> onMessage;
    std::vector<Sent> sent;
    std::vector<Rect> paints; // clip extent of each paint
    Rgb fill{31, 31, 31};

    std::vector<Sent> Take() { return std::exchange(sent, {}); }
    using CDlgBase::SetDesignSize;

protected:
    void InitControls(const Rect&) override {
        if (init) {
            init(*this);
        }
    }
    void DrawWindow(Canvas& dc, const Rect& client) override {
        paints.push_back(dc.ClipBounds());
        DrawBackground(dc, client);
        if (BackgroundCache().IsNull()) {
            dc.Fill(client, fill);
        }
        DrawControls(dc, client);
    }
    intptr_t OnMessage(const Message& m) override {
        sent.push_back({m.number, m.wParam, m.lParam});
        if (onMessage) {
            onMessage(m);
        }
        return CDlgBase::OnMessage(m);
    }
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() {
        ResetUiState();
        OpenDialogTable::Clear();
    }
    ~ToolkitTest() override {
        loop.RunPending();
        ResetUiState();
        OpenDialogTable::Clear();
    }

    // Screen pixels of a client point of `dialog`.
    static Point At(const CDlgBase& dialog, Point client) {
        return dialog.GetWindow()->ClientToScreen(client);
    }
    static Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    ManualEventLoop loop;
    HeadlessWindowSystem screen{loop};
};

// A solid picture of `size` written as a PNG to `path` (parent folders made).
void WriteSolidPng(const std::filesystem::path& path, Size size, Rgb colour);
// Whether some pixel of `area` has exactly `colour`.
bool HasColour(const Canvas& canvas, const Rect& area, Rgb colour);

} // namespace test
} // namespace zelkor9
