// Any bytes as a sequence of input on a dialog holding every control kind and a popup menu:
// pointer moves, presses and releases of both buttons, double clicks, keys, activation
// changes, time passing, popups opened and closed, and handlers that react to notifications
// by opening modal dialogs (which take further input from the bytes), closing the popup,
// removing the hot control or the one reporting, or hiding a page. Nothing may crash (the
// sanitizers watch memory), and once every button is up again no window may hold the mouse
// capture, nor the dialog think a button is held.
#include "fuzz/FuzzEvents.h"
#include "platform/loop/ManualEventLoop.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "text/TextTable.h"
#include "ui/toolkit/CBattery.h"
#include "ui/toolkit/CCheckButton.h"
#include "ui/toolkit/CColorSelectButton.h"
#include "ui/toolkit/CColorSelectCheckButton.h"
#include "ui/toolkit/CComboButton.h"
#include "ui/toolkit/CComboPopup.h"
#include "ui/toolkit/CDlgBase.h"
#include "ui/toolkit/CImageButton.h"
#include "ui/toolkit/CLinkButton.h"
#include "ui/toolkit/CPowerManageButton.h"
#include "ui/toolkit/CRadioButton.h"
#include "ui/toolkit/CSliderControl.h"
#include "ui/toolkit/CStaticImage.h"
#include "ui/toolkit/CStaticText.h"
#include "ui/toolkit/CTabControl.h"
#include "ui/toolkit/CVScrollBar.h"
#include "ui/toolkit/CVerticalSliderControl.h"
#include "ui/toolkit/OpenDialogTable.h"
#include "ui/toolkit/SkinImage.h"
#include "ui/toolkit/UiState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace zelkor9;

// Message number that both combo buttons report under; OnMessage opens the menu when a message
// with this number carries NotifyClicked, and passes its wParam on as the menu's owner id.
constexpr unsigned kComboGroup = 1028;
// Result id given to every popup's Create; a message with this number and a non-null choice closes
// the popup.
constexpr unsigned kMenuResult = 1027;
// The one popup slot that opening, closing, pointing and the final check all use.
constexpr int kMenuSlot = 0;
// RunNested refuses once the parent is at this depth, so at most three dialogs stack: depth 0,
// then 1, then 2.
constexpr int kMaxDepth = 2;

// ZELKOR9_FUZZ_TRACE=1 prints every step, to follow a failing input.
bool Tracing() {
    // Read once on the first call, so changing the variable later in the process has no effect;
    // only its presence counts, so any value, even 0, turns tracing on.
    static const bool on = std::getenv("ZELKOR9_FUZZ_TRACE") != nullptr;
    return on;
}

// Only prints; each caller aborts right after.
void Fail(const char* what) {
    std::fprintf(stderr, "ui_events: %s after every button went up\n", what);
}

// What a handler does on the next notification or popup message.
enum class Reaction : uint8_t {
    None,
    OpenModal,
    ClosePopup,
    RemoveHot,
    RemoveSender,
    HidePage,
    EndNested,
    // Kept last: Step draws a reaction with a byte modulo Count, so 7 values map onto the six
    // reactions and None, and OnMessage treats Count like None.
    Count
};

class Harness;

class FuzzDlg : public CDlgBase {
public:
    // Depth is 0 for the dialog Run creates and the parent's depth plus one for each nested one.
    FuzzDlg(Harness& harness, WindowSystem& system, Size size, CDlgBase* parent, int depth)
        : CDlgBase(system, kSecondaryTemplate, parent), harness_(harness), depth_(depth) {
        SetDesignSize(size.width, size.height);
    }
    int Depth() const { return depth_; }

protected:
    void InitControls(const Rect& client) override;
    void DrawWindow(Canvas& dc, const Rect& client) override {
        DrawBackground(dc, client);
        DrawControls(dc, client);
    }
    intptr_t OnMessage(const Message& m) override;
    // With the left button held, the pressed slider is dragged to the pointer's x before the base
    // handler sees the move.
    void OnMouseMove(unsigned flags, Point p) override {
        if ((flags & mouse_keys::kLeft) != 0) {
            if (auto* slider = dynamic_cast<CSliderControl*>(PressedControl())) {
                slider->DragTo(p.x);
            }
        }
        CDlgBase::OnMouseMove(flags, p);
    }

private:
    Harness& harness_;
    int depth_;
};

class Harness {
public:
    Harness(const uint8_t* data, size_t size) : bytes_(data, size) {}

    // Global UI state and the open-dialog table are cleared both before and after, so nothing from
    // one input carries into the next.
    void Run() {
        static constexpr float kScales[] = {1.0f, 1.5f, 2.0f};
        ResetUiState();
        OpenDialogTable::Clear();
        // The first byte picks the scale before anything is sized, for example byte 7 gives 7 % 3
        // = 1, so 1.5.
        ScreenScale = kScales[bytes_.Next() % 3];
        for (int entry = 20; entry <= 39; ++entry) {
            texts_.Set(entry, u"Item");
        }
        {
            // Scoped so the dialog is destroyed before the last queued work runs and the tables
            // are cleared.
            FuzzDlg dialog(*this, screen_, {Scaled(420), Scaled(260)}, nullptr, 0);
            if (!dialog.Create()) {
                std::abort();
            }
            while (!bytes_.Empty()) {
                Step(dialog);
            }
            // Every button up, everything queued done.
            buttons_.ReleaseAll();
            // Releasing every button, running queued work and letting 100 ticks pass fires pending
            // timers, so the check sees the settled state.
            loop_.RunPending();
            loop_.Advance(100);
            Check(dialog);
        }
        loop_.RunPending();
        OpenDialogTable::Clear();
        ResetUiState();
    }

    // Exchanging with None makes an armed reaction fire on exactly one message, the first one
    // after it was set.
    Reaction TakeReaction() { return std::exchange(reaction_, Reaction::None); }
    fuzz::Bytes& Input() { return bytes_; }
    TextTable& Texts() { return texts_; }

    // A modal dialog over `parent`; a timer feeds it input from the bytes, then ends it.
    void RunNested(FuzzDlg& parent) {
        if (parent.Depth() >= kMaxDepth) {
            return;
        }
        FuzzDlg nested(*this, screen_, {Scaled(200), Scaled(120)}, &parent, parent.Depth() + 1);
        // Steps range 0 to 7 and the timer delay 1 to 20 ticks; the callback runs while DoModal
        // below is waiting.
        const unsigned steps = bytes_.Next() % 8;
        loop_.SetTimer(
            &nested, 1, 1 + bytes_.Next() % 20,
            [this, &nested, steps] {
                for (unsigned i = 0; i < steps && !bytes_.Empty(); ++i) {
                    Step(nested);
                }
                // A byte that is a multiple of four leaves the nested dialog open after its steps.
                if (bytes_.Next() % 4 != 0) {
                    nested.EndDialog(CDlgBase::kIdOk);
                }
            },
            TimerMode::OneShot);
        nested.DoModal();
    }

    // Any popup already in the slot is closed first; the raw pointer is taken before the move
    // empties menu, and Create runs only if SetPopup returned non-null.
    void OpenMenu(FuzzDlg& dialog, unsigned ownerId, Point screen) {
        dialog.ClosePopup(kMenuSlot);
        auto menu =
            std::make_unique<CComboPopup>(screen_, texts_, "skins/menu_nr.png", "skins/menu_ov.png",
                                          "skins/menusub_nr.png", "skins/menusub_ov.png");
        CComboPopup* raw = menu.get();
        if (dialog.SetPopup(kMenuSlot, std::move(menu)) != nullptr) {
            raw->Create(&dialog, Rect::FromXywh(screen.x, screen.y, 300, 300), kMenuResult,
                        static_cast<int>(ownerId));
        }
    }

private:
    // A point around `dialog` or, when it is shown, the popup.
    Point PointNear(FuzzDlg& dialog, bool popup) {
        // Without a window the area falls back to a fixed 400 by 300 rectangle.
        Rect area =
            dialog.GetWindow() != nullptr ? dialog.GetWindow()->Bounds() : Rect{0, 0, 400, 300};
        if (popup && dialog.Popup(kMenuSlot) != nullptr &&
            dialog.Popup(kMenuSlot)->GetWindow() != nullptr) {
            area = dialog.Popup(kMenuSlot)->GetWindow()->Bounds();
        }
        // Spans 10 pixels past each edge: byte 0 gives left - 10, byte 255 gives right + 10; with
        // width 420, byte 128 gives left - 10 + 440 * 128 / 255 = left + 210.
        const int x = area.left - 10 + (area.Width() + 20) * bytes_.Next() / 255;
        const int y = area.top - 10 + (area.Height() + 20) * bytes_.Next() / 255;
        return {x, y};
    }

    void Step(FuzzDlg& dialog) {
        const uint8_t op = bytes_.Next();
        if (Tracing()) {
            std::fprintf(stderr, "op %d depth %d left %d right %d dialog down %d capture %d\n",
                         op % 16, dialog.Depth(), buttons_.LeftDown(), buttons_.RightDown(),
                         dialog.ButtonDown(), dialog.HoldsCapture());
        }
        // The low four bits choose the action; cases 7, 9, 14 and 15 and the point picks read more
        // bytes.
        switch (op % 16) {
        case 0:
        case 1:
            // Case 0 aims near the dialog, case 1 near the popup when one is shown.
            screen_.MoveMouse(PointNear(dialog, op % 2 == 1));
            break;
        case 2:
            buttons_.Press(MouseButton::Left);
            break;
        case 3:
            buttons_.Release(MouseButton::Left);
            break;
        case 4:
            buttons_.Press(MouseButton::Right);
            break;
        case 5:
            buttons_.Release(MouseButton::Right);
            break;
        case 6:
            // Double clicks happen only with both buttons up; the op's high bit chooses the popup
            // area.
            if (!buttons_.LeftDown() && !buttons_.RightDown()) {
                screen_.DoubleClick(PointNear(dialog, (op & 0x80) != 0));
            }
            break;
        case 7: {
            static constexpr unsigned kKeys[] = {vk::kReturn, vk::kEscape, vk::kLeft, vk::kRight,
                                                 vk::kUp,     vk::kDown,   'A',       vk::kShift};
            const unsigned key = kKeys[bytes_.Next() % 8];
            // Only Return and Escape carry a character with the key.
            screen_.KeyDown(key, key == vk::kReturn ? U'\r' : key == vk::kEscape ? U'\x1b' : 0);
            screen_.KeyUp(key);
            break;
        }
        case 8:
            screen_.ActivateOtherProgram();
            break;
        case 9:
            // Time moves on by 0 to 255 ticks.
            loop_.Advance(bytes_.Next());
            break;
        case 10:
            loop_.RunPending();
            break;
        case 11:
            if (dialog.GetWindow() != nullptr) {
                // 2013 is the id of the combo button in group 0, so the menu looks as if that
                // combo opened it.
                OpenMenu(dialog, 2013, PointNear(dialog, false));
            }
            break;
        case 12:
            dialog.ClosePopup(kMenuSlot);
            break;
        case 13:
            screen_.PaintPending();
            break;
        case 14:
            // The reaction waits until the next message reaches OnMessage at any depth.
            reaction_ =
                static_cast<Reaction>(bytes_.Next() % static_cast<uint8_t>(Reaction::Count));
            break;
        default:
            // Group 1 is the page of two controls laid over the others; an odd byte shows it, an
            // even one hides it.
            dialog.SetGroupVisible(1, bytes_.Next() % 2);
            break;
        }
    }

    // Run only after every button is up: neither the dialog nor its popup window may hold capture,
    // and the dialog must not still record a press or capture.
    void Check(FuzzDlg& dialog) {
        if (Window* window = dialog.GetWindow(); window != nullptr && window->HasCapture()) {
            Fail("the dialog holds the capture");
            std::abort();
        }
        if (CWndPopup* popup = dialog.Popup(kMenuSlot);
            popup != nullptr && popup->GetWindow() != nullptr && popup->GetWindow()->HasCapture()) {
            Fail("the popup holds the capture");
            std::abort();
        }
        if (dialog.ButtonDown() || dialog.HoldsCapture()) {
            Fail("the dialog thinks a button is held");
            std::abort();
        }
    }

    ManualEventLoop loop_;
    HeadlessWindowSystem screen_{loop_};
    fuzz::Bytes bytes_;
    TextTable texts_;
    Reaction reaction_ = Reaction::None;
    fuzz::MouseButtons buttons_{screen_};
};

// Group 0 holds one control of each kind; group 1 overlaps part of them, and r turns x, y, width
// and height into a scaled rectangle.
void FuzzDlg::InitControls(const Rect&) {
    const auto r = [](int x, int y, int w, int h) { return ScaledRect(x, y, x + w, y + h); };
    auto* check = Add<CCheckButton>(0, 4001, r(10, 10, 100, 25), u"Check", TextFormat::Center);
    check->LoadImages("skins/header_nr.png", "skins/header_ov.png", "skins/header_dn.png");
    Add<CRadioButton>(0, 3034, r(120, 10, 15, 15), u"");
    Add<CRadioButton>(0, 3035, r(140, 10, 15, 15), u"");
    Add<CImageButton>(0, 3502, r(160, 10, 69, 20), u"List", TextFormat::Center);
    Add<CLinkButton>(0, 0, r(240, 10, 100, 20), u"link", 0u);
    Add<CComboButton>(0, kComboGroup, 2013, r(10, 40, 190, 25), u"", 0u, 1, 1, 0, u"Left");
    Add<CColorSelectButton>(0, 4002, r(210, 40, 20, 12), r(210, 40, 20, 12), u"");
    Add<CColorSelectCheckButton>(0, 3180, r(240, 40, 21, 20), Rect{}, u"");
    Add<CPowerManageButton>(0, 0, r(10, 70, 138, 76), u"", 0u);
    auto* slider = Add<CSliderControl>(0, 4003, r(160, 80, 145, 13), 5, Scaled(6), Scaled(7), u"");
    slider->LoadThumbImage("skins/Slider_Circle.png");
    Add<CVerticalSliderControl>(0, 3280, r(320, 40, 12, 110), 10, 0, 0, u"");
    auto* battery = Add<CBattery>(0, 0, r(340, 40, 28, 60), u"");
    battery->SetLevel(57);
    Add<CStaticImage>(0, 4004, r(160, 100, 44, 44), u"");
    Add<CStaticText>(0, 4005, r(210, 100, 100, 40), Rgb{180, 180, 180}, 0u, u"")
        ->SetDisplayText(u"static text");
    auto* scroll = Add<CVScrollBar>(0, 4006, r(380, 10, 18, 200), u"");
    scroll->LoadArrowImages();
    scroll->SetScrollState(10, 30, 100);
    Add<CTabControl>(0, 2049, r(10, 160, 60, 30), u"1", 0u);
    Add<CTabControl>(0, 3001, r(80, 160, 60, 30), u"page", 0u);
    // A page over part of the others.
    Add<CImageButton>(1, 4007, r(20, 20, 120, 60), u"over", 0u);
    Add<CComboButton>(1, kComboGroup, 2014, r(200, 150, 150, 25), u"", 0u);
}

// Combo clicks, menu results and message 1029 are handled first, then any armed reaction, and the
// base handler always runs last.
intptr_t FuzzDlg::OnMessage(const Message& m) {
    if (m.number == kComboGroup && m.lParam == NotifyClicked && GetWindow() != nullptr) {
        const Point at = GetWindow()->ClientToScreen({Scaled(170), Scaled(50)});
        harness_.OpenMenu(*this, static_cast<unsigned>(m.wParam), at);
    } else if (m.number == kMenuResult && m.choice != nullptr) {
        ClosePopup(kMenuSlot);
    } else if (m.number == 1029) {
        ClosePopup(kMenuSlot);
    }
    if (Tracing()) {
        std::fprintf(stderr, "  message %u %lu %ld at depth %d\n", m.number,
                     static_cast<unsigned long>(m.wParam), static_cast<long>(m.lParam), depth_);
    }
    switch (harness_.TakeReaction()) {
    case Reaction::OpenModal:
        // Opens a modal from inside a message handler, so the nested dialog runs while this
        // handler is still on the stack.
        harness_.RunNested(*this);
        break;
    case Reaction::ClosePopup:
        ClosePopup(kMenuSlot);
        break;
    case Reaction::RemoveHot:
        RemoveControl(HotControl());
        break;
    case Reaction::RemoveSender:
        RemoveControl(FindControl(m.number));
        break;
    case Reaction::HidePage:
        SetGroupVisible(1, 0);
        break;
    case Reaction::EndNested:
        // Only a nested dialog ends itself; the top-level one ignores this reaction.
        if (Depth() > 0) {
            EndDialog(CDlgBase::kIdCancel);
        }
        break;
    case Reaction::None:
    case Reaction::Count:
        break;
    }
    return CDlgBase::OnMessage(m);
}

} // namespace

// Fontconfig keeps its caches for the life of the process; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    // One suppression pattern per line, matched against the library name in leak stacks.
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pictures held for the whole run, so each input shares them instead of decoding again.
    static const std::vector<SkinImage> held = [] {
        SkinImage::SetRoot(ZELKOR9_FUZZ_APP_DIR);
        std::vector<SkinImage> images;
        for (const char* name :
             {"skins/header_nr.png", "skins/header_ov.png", "skins/header_dn.png",
              "skins/Slider_Circle.png", "skins/scroll_up.png", "skins/scroll_down.png",
              "skins/menu_nr.png", "skins/menu_ov.png", "skins/menusub_nr.png",
              "skins/menusub_ov.png"}) {
            images.emplace_back().Load(name);
        }
        return images;
    }();
    // Marks the vector used; only its lifetime matters.
    static_cast<void>(held);
    Harness harness(data, size);
    harness.Run();
    return 0;
}
