// The popup base and the button-function menu on the in-memory screen: size and layout per
// scale, hover messages, press and release choices, dismissal and closing.
#include "tests/ui/ToolkitFixture.h"
#include "text/TextTable.h"
#include "ui/toolkit/CComboPopup.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace zelkor9::test {
namespace {

// The result number and owner id given to Create; kOwnerId comes back as wParam in the hover,
// dismiss and final result messages.
constexpr unsigned kResult = 1027;
constexpr unsigned kOwnerId = 2013;
// Owner slot that holds the popup; ClosePopup and Popup use the same index.
constexpr int kSlot = 2;
constexpr Rgb kItemColour{40, 40, 40};
constexpr Rgb kHoverColour{0, 90, 140};
constexpr Rgb kSubColour{60, 40, 40};
constexpr Rgb kSubHoverColour{140, 90, 0};

// Fixture that fills text entries 20 to 39 with "Item N" and writes four 160 by 22 menu pictures
// in distinct colours, so a pixel shows which picture an item used.
class PopupTest : public ToolkitTest {
protected:
    PopupTest() {
        for (int entry = 20; entry <= 39; ++entry) {
            const std::string text = "Item " + std::to_string(entry);
            texts.Set(entry, std::u16string(text.begin(), text.end()));
        }
        WriteSolidPng(skins / "skins/menu_nr.png", {160, 22}, kItemColour);
        WriteSolidPng(skins / "skins/menu_ov.png", {160, 22}, kHoverColour);
        WriteSolidPng(skins / "skins/menusub_nr.png", {160, 22}, kSubColour);
        WriteSolidPng(skins / "skins/menusub_ov.png", {160, 22}, kSubHoverColour);
        SkinImage::SetRoot(skins.path());
    }
    ~PopupTest() override { SkinImage::SetRoot({}); }

    // Opens the menu from `owner` into slot kSlot at screen (500, 200).
    CComboPopup* Open(TestDialog& owner) {
        auto popup =
            std::make_unique<CComboPopup>(screen, texts, "skins/menu_nr.png", "skins/menu_ov.png",
                                          "skins/menusub_nr.png", "skins/menusub_ov.png");
        CComboPopup* raw = popup.get();
        // The owner's slot takes ownership before Create runs, and the returned pointer is not
        // owned by the caller.
        owner.SetPopup(kSlot, std::move(popup));
        EXPECT_TRUE(raw->Create(&owner, Rect::FromXywh(500, 200, 300, 300), kResult, kOwnerId));
        // Discards the messages sent while opening, so each test compares only what its own input
        // causes.
        owner.Take();
        return raw;
    }
    // Screen point in the middle of item `index` (list position).
    static Point ItemAt(const CComboPopup& popup, size_t index) {
        // Item rects are in the popup's client coordinates; their centre is turned into a screen
        // point for the headless screen's mouse calls.
        return popup.GetWindow()->ClientToScreen(Centre(popup.Items()[index].rect));
    }

    TempDir skins;
    TextTable texts;
};

TEST_F(PopupTest, MenuSizeAndLayoutPerScale) {
    struct Case {
        float scale;
        Size size;
        Rect first;
        int lastBottom;
    };
    // At scale 1 the items are 160 by 22 inside a 1-pixel frame: width 160 + 2 = 162, height 17 *
    // 22 + 2 = 376, and the last item ends at 1 + 374 = 375. At 1.5 the items grow to 240 by 33
    // but the frame stays 1 (17 * 33 + 2 = 563); at 2 the frame is 2 and the items 320 by 44 (17 *
    // 44 + 4 = 752).
    const Case cases[] = {
        {1.0f, {162, 376}, {1, 1, 161, 23}, 375},
        {1.5f, {243, 563}, {1, 1, 241, 34}, 562},
        {2.0f, {324, 752}, {2, 2, 322, 46}, 750},
    };
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        // A fresh owner for each scale, so each popup is created under the scale set just above.
        TestDialog owner(screen, {400, 300});
        ASSERT_TRUE(owner.Create());
        CComboPopup* popup = Open(owner);
        ASSERT_NE(popup->GetWindow(), nullptr);
        EXPECT_EQ(popup->GetWindow()->Bounds(),
                  Rect::FromXywh(500, 200, c.size.width, c.size.height))
            << c.scale;
        ASSERT_EQ(popup->Items().size(), 17u);
        EXPECT_EQ(popup->Items().front().rect, c.first);
        EXPECT_EQ(popup->Items().back().rect.bottom, c.lastBottom);
        EXPECT_TRUE(popup->GetWindow()->IsVisible());
        EXPECT_TRUE(popup->GetWindow()->IsTopMost());
        // Items and submenu items are drawn from their pictures.
        const Canvas shown = screen.Snapshot(*popup->GetWindow());
        EXPECT_EQ(shown.GetPixel(c.first.left + 1, c.first.top + 1), kItemColour);
        // Position 5 is a submenu item, so it is drawn from the submenu picture.
        const Rect sub = popup->Items()[5].rect;
        EXPECT_EQ(shown.GetPixel(sub.left + 1, sub.top + 1), kSubColour);
        EXPECT_EQ(shown.GetPixel(0, 0), (Rgb{0, 0, 0})); // the frame around the items
    }
}

TEST_F(PopupTest, HoverIsReportedOncePerItem) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    const Point first = ItemAt(*popup, 0);
    // Three moves inside the same item must produce a single hover message.
    for (int dx = 0; dx < 3; ++dx) {
        screen.MoveMouse({first.x + dx, first.y});
    }
    // The lParam is the item's id, which is 1 for the first item.
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{1033, kOwnerId, 1}}));
    EXPECT_EQ(popup->HotItem(), 0);
    EXPECT_EQ(screen.Snapshot(*popup->GetWindow()).GetPixel(3, 3), kHoverColour);

    // From the submenu item at position 5 to the next one: 1040, then 1033.
    screen.MoveMouse(ItemAt(*popup, 5));
    // Position 5 reports with id 6 and position 6 with id 7, each with its own message number.
    screen.MoveMouse(ItemAt(*popup, 6));
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{1040, kOwnerId, 6}, {1033, kOwnerId, 7}}));
    // Every submenu item names its own submenu.
    std::vector<Sent> expected;
    for (size_t index : {10u, 11u, 12u, 14u}) {
        screen.MoveMouse(ItemAt(*popup, index));
        // Each expected message is built from the item itself, with hoverMessage as the number and
        // id as lParam; the checks below show the first and last numbers differ.
        expected.push_back(
            {popup->Items()[index].hoverMessage, kOwnerId, popup->Items()[index].id});
    }
    EXPECT_EQ(owner.Take(), expected);
    EXPECT_EQ(expected.front().number, 1043u);
    EXPECT_EQ(expected.back().number, 1154u);

    // Leaving the popup clears the hot item and paints it normal again.
    screen.MoveMouse({100, 100});
    // Moving to (100, 100), away from the popup at x 500, clears the hot item.
    EXPECT_EQ(popup->HotItem(), -1);
    const Rect last = popup->Items()[14].rect;
    EXPECT_EQ(screen.Snapshot(*popup->GetWindow()).GetPixel(last.left + 1, last.top + 1),
              kSubColour);
}

TEST_F(PopupTest, PressOnAButtonItemTellsTheOwnerAndTheReleaseChooses) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    // Filled only by a result message that carries a choice, whose lParam must be the same pointer
    // as m.choice.
    std::optional<PopupChoice> choice;
    owner.onMessage = [&](const Message& m) {
        if (m.number == kResult && m.choice != nullptr) {
            choice = *m.choice;
            EXPECT_EQ(m.lParam, reinterpret_cast<intptr_t>(m.choice));
        }
    };
    screen.MoveMouse(ItemAt(*popup, 2)); // item 3
    owner.Take();
    // A press on a button item captures the mouse and sends an early result message with zero
    // wParam and lParam and no choice.
    screen.Press(MouseButton::Left);
    EXPECT_TRUE(popup->GetWindow()->HasCapture());
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{kResult, 0, 0}}));
    EXPECT_FALSE(choice);
    // The release frees the capture and sends exactly one more message, the result carrying the
    // choice, now with kOwnerId as wParam.
    screen.Release(MouseButton::Left);
    EXPECT_FALSE(popup->GetWindow()->HasCapture());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->name, u"Item 22");
    EXPECT_EQ(choice->code, (std::array<uint8_t, 3>{0x10, 0x04, 0x00}));
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0].wParam, kOwnerId);

    // Items beyond the mouse buttons choose without the early press message.
    choice.reset();
    // Position 16 lies beyond the button items: the click sends only the final result, with a code
    // of zeros.
    screen.MoveMouse(ItemAt(*popup, 16));
    owner.Take();
    screen.Press(MouseButton::Left);
    screen.Release(MouseButton::Left);
    EXPECT_EQ(owner.Take().size(), 1u);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->code, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(choice->name, u"Item 34");
}

TEST_F(PopupTest, ReleasingAwayFromThePressedItemChoosesNothing) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    screen.MoveMouse(ItemAt(*popup, 2));
    screen.Press(MouseButton::Left);
    screen.MoveMouse(ItemAt(*popup, 4)); // held: no hover change
    EXPECT_EQ(popup->HotItem(), 2);
    owner.Take();
    // Releasing over an item other than the pressed one sends nothing, clears the hot item and
    // repaints the pressed item with its normal picture.
    screen.Release(MouseButton::Left);
    EXPECT_TRUE(owner.Take().empty());
    EXPECT_EQ(popup->HotItem(), -1);
    EXPECT_EQ(screen.Snapshot(*popup->GetWindow()).GetPixel(3, popup->Items()[2].rect.top + 1),
              kItemColour);
}

TEST_F(PopupTest, DialogItemsSendTheirMessagesAndSubmenuItemsNothing) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    struct Case {
        size_t index;
        std::vector<Sent> sent;
    };
    // Dialog items send one message of their own with lParam 0; the submenu items at positions 5
    // and 14 send nothing when clicked.
    const Case cases[] = {
        {6, {{1062, kOwnerId, 0}}},
        {8, {{1065, kOwnerId, 0}}},
        {9, {{1035, kOwnerId, 0}}},
        {15, {{1037, kOwnerId, 0}}},
        {5, {}},
        {14, {}},
    };
    for (const Case& c : cases) {
        screen.MoveMouse(ItemAt(*popup, c.index));
        // Drops the hover messages from the move, so only the click's messages are compared.
        owner.Take();
        screen.Press(MouseButton::Left);
        screen.Release(MouseButton::Left);
        EXPECT_EQ(owner.Take(), c.sent) << c.index;
    }
}

TEST_F(PopupTest, APressOutsideDismissesAndTheOwnerClosesIt) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    // On the dismiss message, which an outside press produces, the owner closes its popup slot.
    owner.onMessage = [&](const Message& m) {
        if (m.number == 1029) {
            owner.ClosePopup(kSlot);
        }
    };
    screen.Click({20, 20}); // on no window
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{1029, kOwnerId, 0}}));
    // The slot empties at once, but the popup and its window live on until the loop runs pending
    // work; only then does kClosedMessage arrive and the stack shrink to the owner.
    EXPECT_EQ(owner.Popup(kSlot), nullptr);
    EXPECT_NE(popup->GetWindow(), nullptr); // closed once the handler has returned
    loop.RunPending();
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{CWndPopup::kClosedMessage, 0, 0}}));
    EXPECT_TRUE(screen.Stack().size() == 1 && screen.Stack()[0] == owner.GetWindow());

    // A press on the owner dismisses too, and still reaches the owner afterwards.
    popup = Open(owner);
    // A second popup in the same slot; pressing on the owner's client area sends the dismiss
    // message before anything else.
    screen.Click(At(owner, {200, 150}));
    const std::vector<Sent> sent = owner.Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Sent{1029, kOwnerId, 0}));
    loop.RunPending();
    EXPECT_EQ(owner.Popup(kSlot), nullptr);
}

TEST_F(PopupTest, TheOwnerMayCloseThePopupFromItsResultHandler) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboPopup* popup = Open(owner);
    owner.onMessage = [&](const Message& m) {
        if (m.number == kResult && m.choice != nullptr) {
            owner.ClosePopup(kSlot);
            owner.ClosePopup(kSlot); // an empty slot: nothing
        }
    };
    // Clicking item 0 sends the result, whose handler closes the slot; the popup stays on the
    // stack until pending work runs.
    screen.Click(ItemAt(*popup, 0));
    EXPECT_FALSE(screen.Stack().empty());
    loop.RunPending();
    EXPECT_EQ(screen.Stack().size(), 1u);
    EXPECT_EQ(owner.Take().back(), (Sent{CWndPopup::kClosedMessage, 0, 0}));

    // Owner gone first: the popup goes with it and sends nothing.
    auto other = std::make_unique<TestDialog>(screen, Size{100, 100});
    ASSERT_TRUE(other->Create());
    Open(*other);
    other.reset();
    loop.RunPending();
    EXPECT_EQ(screen.Stack().size(), 1u);
}

TEST(PopupKindTest, DismissMessages) {
    // Kinds 4, 5 and 6, and kinds outside 0 to 15 such as 16 and -1, map to 0.
    const std::pair<int, unsigned> table[] = {
        {0, 1029},  {1, 1032},  {2, 1042},  {3, 1045},  {7, 1126},  {8, 1136},
        {9, 1146},  {10, 1156}, {11, 1159}, {12, 1162}, {13, 1165}, {14, 1168},
        {15, 1170}, {4, 0},     {5, 0},     {6, 0},     {16, 0},    {-1, 0},
    };
    for (const auto& [kind, message] : table) {
        EXPECT_EQ(CWndPopup::DismissMessageFor(kind), message) << kind;
    }
}

} // namespace
} // namespace zelkor9::test
