// The profile chooser and the profile menu on the in-memory screen: rows from the shown
// profiles, marks, and what each release sends to the owner.
#include "model/Settings.h"
#include "tests/ui/ToolkitFixture.h"
#include "text/TextTable.h"
#include "ui/pages/CComboProfilePopup.h"
#include "ui/pages/CProfileRKeyPopup.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zelkor9::test {
namespace {

// Ids handed to Create; the tests look for them again in the messages the owner records,
// kChooserResult and kMenuResult as the first value, kHeaderImageId and kTabId as the second.
constexpr unsigned kChooserResult = 1125;
constexpr unsigned kHeaderImageId = 3502;
constexpr unsigned kMenuResult = 1163;
constexpr unsigned kTabId = 2051;
constexpr int kSlot = 1;
// Flat colours of the generated skin images, so a snapshot pixel can be matched exactly to the
// header, a plain menu item or a hovered one; kWhite is the colour the text checks look for.
constexpr Rgb kHeaderColour{10, 70, 10};
constexpr Rgb kItemColour{40, 40, 40};
constexpr Rgb kHoverColour{0, 90, 140};
constexpr Rgb kWhite{255, 255, 255};

// Creates missing parent folders, then saves a canvas of one flat colour. ASSERT_TRUE in a void
// helper only returns from the helper on failure; the calling test goes on.
void WritePng(const std::filesystem::path& path, Size size, Rgb colour) {
    std::filesystem::create_directories(path.parent_path());
    Canvas canvas(size.width, size.height);
    canvas.Fill(canvas.Bounds(), colour);
    ASSERT_TRUE(canvas.SavePng(path.string()));
}

// Scans the half-open area row by row and returns at the first pure white pixel; an empty area
// gives false. The tests use it to tell whether white text was drawn inside a row.
bool HasWhite(const Canvas& canvas, const Rect& area) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (canvas.GetPixel(x, y) == kWhite) {
                return true;
            }
        }
    }
    return false;
}

class ProfilePopupsTest : public ToolkitTest {
protected:
    ProfilePopupsTest() {
        // Caption 10 becomes the chooser's header row and 90 to 93 the four menu items, in the
        // order Items() is later compared against.
        texts.Set(10, u"Profiles");
        texts.Set(90, u"Import");
        texts.Set(91, u"Export");
        texts.Set(92, u"Edit");
        texts.Set(93, u"Delete");
        // These sizes set the layout the tests expect at scale 1: the 230-wide chooser has
        // 25-pixel rows, and menu items are 160 by 22.
        WritePng(skins / "skins/header2_nr.png", {230, 25}, kHeaderColour);
        WritePng(skins / "skins/menu_nr.png", {160, 22}, kItemColour);
        WritePng(skins / "skins/menu_ov.png", {160, 22}, kHoverColour);
        // The root is cleared in the destructor body, which runs before the skins member is
        // destroyed, so SkinImage never points at a removed folder.
        SkinImage::SetRoot(skins.path());
        // Profile p is named "Name " plus the single character u'0' + p, which stays a digit only
        // while kProfileCount is at most 10.
        for (int p = 0; p < kProfileCount; ++p) {
            settings.profiles[static_cast<size_t>(p)].SetOptionValue(
                Option::ProfileName, u"Name " + std::u16string(1, static_cast<char16_t>(u'0' + p)));
        }
        // Three of five shown, in the order 3 0 4; profile 4 is current.
        const int order[] = {3, 0, 4, 1, 2};
        // order holds five entries, so this loop needs kProfileCount to be at most five.
        for (int position = 0; position < kProfileCount; ++position) {
            settings.config.SetProfileShowList(position, order[position]);
        }
        settings.config.SetProfileShowCount(3);
        // Profile 4 is at show position 2, which becomes row id 4 once the header takes row 1; the
        // chooser test expects CurrentRow() to be 4.
        settings.config.SetCurrentProfile(4);
    }
    ~ProfilePopupsTest() override { SkinImage::SetRoot({}); }

    // The popup is moved into the owner's slot before Create, and a raw pointer is kept for the
    // test. Only the 500,200 origin of the requested rectangle shows in the bounds checked later.
    // Take() then clears whatever creation sent, so each test starts from an empty record.
    CComboProfilePopup* OpenChooser(TestDialog& owner) {
        auto popup = std::make_unique<CComboProfilePopup>(screen, texts, settings);
        CComboProfilePopup* raw = popup.get();
        owner.SetPopup(kSlot, std::move(popup));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the tests check GetWindow() afterwards.
        EXPECT_TRUE(raw->Create(&owner, Rect::FromXywh(500, 200, Scaled(300), Scaled(300)),
                                kChooserResult, kHeaderImageId));
        owner.Take();
        return raw;
    }
    CProfileRKeyPopup* OpenMenu(TestDialog& owner) {
        auto popup = std::make_unique<CProfileRKeyPopup>(screen, texts);
        CProfileRKeyPopup* raw = popup.get();
        owner.SetPopup(kSlot, std::move(popup));
        EXPECT_TRUE(raw->Create(&owner, Rect::FromXywh(500, 200, 300, 300), kMenuResult, kTabId));
        owner.Take();
        return raw;
    }
    // Row ids count from 1, so id n is Rows()[n - 1]; the row's centre is converted from client to
    // screen coordinates because the screen's mouse calls take screen points.
    static Point RowAt(const CComboProfilePopup& popup, int rowId) {
        return popup.GetWindow()->ClientToScreen(
            Centre(popup.Rows()[static_cast<size_t>(rowId - 1)].rect));
    }

    TempDir skins;
    TempDir data;
    TextTable texts;
    // Declared after data and texts because members are initialised in declaration order and
    // Settings is built from both.
    Settings settings{data.path(), texts};
};

// At scale 1.5 each measure of scale 1 is multiplied and rounded down: 230 to 345, 150 to 225, row
// two from 25..50 to 37..75, since 37.5 becomes 37.
TEST_F(ProfilePopupsTest, ChooserRowsFollowTheShownListAndMarkTheCurrentProfile) {
    struct Case {
        float scale;
        Size size;
        Rect row2;
    };
    const Case cases[] = {
        {1.0f, {230, 150}, {0, 25, 230, 50}},
        {1.5f, {345, 225}, {0, 37, 345, 75}},
    };
    for (const Case& c : cases) {
        ScreenScale = c.scale;
        TestDialog owner(screen, {400, 300});
        ASSERT_TRUE(owner.Create());
        CComboProfilePopup* chooser = OpenChooser(owner);
        ASSERT_NE(chooser->GetWindow(), nullptr);
        EXPECT_EQ(chooser->GetWindow()->Bounds(),
                  Rect::FromXywh(500, 200, c.size.width, c.size.height));
        EXPECT_TRUE(chooser->GetWindow()->IsTopMost());

        // Six rows: the header, the three shown profiles in show order, then two empty rows. At 25
        // pixels each they make the 150-pixel height at scale 1, and 6 x 37.5 gives 225 at 1.5.
        const std::vector<std::u16string> names{u"Profiles", u"Name 3", u"Name 0",
                                                u"Name 4",   u"",       u""};
        ASSERT_EQ(chooser->Rows().size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(chooser->Rows()[i].id, static_cast<int>(i) + 1);
            EXPECT_EQ(chooser->Rows()[i].text, names[i]) << i;
        }
        EXPECT_EQ(chooser->Rows()[1].rect, c.row2);
        EXPECT_EQ(chooser->CurrentRow(), 4);

        // Picture under the header; current row marked; others plain; text only on rows.
        const auto rowPixel = [&](const Canvas& shown, int rowId) {
            const Rect r = chooser->Rows()[static_cast<size_t>(rowId - 1)].rect;
            return shown.GetPixel(r.left + 1, r.top + 1);
        };
        Canvas shown = screen.Snapshot(*chooser->GetWindow());
        EXPECT_EQ(rowPixel(shown, 1), kHeaderColour);
        EXPECT_EQ(rowPixel(shown, 2), CComboProfilePopup::kRowColour);
        EXPECT_EQ(rowPixel(shown, 4), CComboProfilePopup::kCurrentColour);
        EXPECT_EQ(rowPixel(shown, 5), CComboProfilePopup::kRowColour);
        for (int rowId = 1; rowId <= 6; ++rowId) {
            EXPECT_FALSE(HasWhite(shown, chooser->Rows()[static_cast<size_t>(rowId - 1)].rect))
                << rowId;
        }

        // The row under the pointer is highlighted with white text, the current one too.
        for (int rowId : {3, 4}) {
            // Row 4 is the current row, yet under the pointer it takes the hot colour, so hot wins
            // over current.
            screen.MoveMouse(RowAt(*chooser, rowId));
            EXPECT_EQ(chooser->HotRow(), rowId);
            shown = screen.Snapshot(*chooser->GetWindow());
            EXPECT_EQ(rowPixel(shown, rowId), CComboProfilePopup::kHotColour);
            EXPECT_TRUE(HasWhite(shown, chooser->Rows()[static_cast<size_t>(rowId - 1)].rect));
        }
        // Row 3 is plain again after the pointer moved on to row 4: leaving a row clears its
        // highlight.
        EXPECT_EQ(rowPixel(shown, 3), CComboProfilePopup::kRowColour);
        // Neither the header nor an empty row becomes hot.
        for (int rowId : {1, 5}) {
            // A HotRow() of 0 means no row is hot; leaving row 4 this way returns it to the
            // current colour, checked below.
            screen.MoveMouse(RowAt(*chooser, rowId));
            EXPECT_EQ(chooser->HotRow(), 0) << rowId;
        }
        EXPECT_EQ(rowPixel(screen.Snapshot(*chooser->GetWindow()), 4),
                  CComboProfilePopup::kCurrentColour);
        EXPECT_TRUE(owner.Take().empty()); // hovering tells the owner nothing
    }
}

TEST_F(ProfilePopupsTest, ChooserReleasesSendChoiceOrMenuForProfileRowsOnly) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CComboProfilePopup* chooser = OpenChooser(owner);
    struct Case {
        int rowId;
        MouseButton button;
        std::vector<Sent> sent;
    };
    // Left releases on profile rows send 2 with the row id, right releases 11 with the row id, the
    // current row included; the header (1) and empty rows (5, 6) send nothing.
    const Case cases[] = {
        {2, MouseButton::Left, {{kChooserResult, 2, 2}}},
        {4, MouseButton::Left, {{kChooserResult, 2, 4}}},
        {3, MouseButton::Right, {{kChooserResult, 11, 3}}},
        {4, MouseButton::Right, {{kChooserResult, 11, 4}}},
        {1, MouseButton::Left, {}},
        {1, MouseButton::Right, {}},
        {5, MouseButton::Left, {}},
        {6, MouseButton::Right, {}},
    };
    for (const Case& c : cases) {
        // Take() empties the record after each click, so every case is judged only by what its own
        // click sent.
        screen.Click(RowAt(*chooser, c.rowId), c.button);
        EXPECT_EQ(owner.Take(), c.sent) << c.rowId;
    }

    // Pressed on one row, released on another: no choice.
    screen.MoveMouse(RowAt(*chooser, 2));
    screen.Press(MouseButton::Left);
    screen.MoveMouse(RowAt(*chooser, 3));
    screen.Release(MouseButton::Left);
    EXPECT_TRUE(owner.Take().empty());

    // A press outside dismisses with the chooser's own message.
    screen.Click({20, 20});
    // This message starts with 1126 instead of kChooserResult and carries the header image id
    // given to Create.
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{1126, kHeaderImageId, 7}}));
}

TEST_F(ProfilePopupsTest, MenuOffersTheFourOperationsAndSendsTheChosenIndex) {
    TestDialog owner(screen, {400, 300});
    ASSERT_TRUE(owner.Create());
    CProfileRKeyPopup* menu = OpenMenu(owner);
    ASSERT_NE(menu->GetWindow(), nullptr);
    // The requested 300 x 300 is not kept; the menu's bounds come out as 162 by 90 at the
    // requested origin.
    EXPECT_EQ(menu->GetWindow()->Bounds(), Rect::FromXywh(500, 200, 162, 90));
    const std::u16string texts90[] = {u"Import", u"Export", u"Edit", u"Delete"};
    // Each item is hovered and snapshotted before it is clicked at the same point, so the hover
    // checks see the item before the click's message is taken.
    for (size_t i = 0; i < 4; ++i) {
        const CProfileRKeyPopup::Item& item = menu->Items()[i];
        EXPECT_EQ(item.text, texts90[i]);
        const Point at = menu->GetWindow()->ClientToScreen(Centre(item.rect));
        screen.MoveMouse(at);
        const Canvas shown = screen.Snapshot(*menu->GetWindow());
        EXPECT_EQ(shown.GetPixel(item.rect.left + 1, item.rect.top + 1), kHoverColour) << i;
        EXPECT_TRUE(HasWhite(shown, item.rect)) << i;
        screen.Click(at);
        // The third value is the item's zero-based index 0 to 3, unlike the chooser's one-based
        // row ids.
        EXPECT_EQ(owner.Take(),
                  (std::vector<Sent>{{kMenuResult, kTabId, static_cast<intptr_t>(i)}}));
    }
    const Rect first = menu->Items()[0].rect;
    // With the pointer outside the menu, the first item falls back from the hover skin to the
    // plain item skin.
    screen.MoveMouse({20, 20});
    EXPECT_EQ(screen.Snapshot(*menu->GetWindow()).GetPixel(first.left + 1, first.top + 1),
              kItemColour);

    // Released away from the pressed item, or on the frame: nothing; outside: dismissal.
    screen.MoveMouse(menu->GetWindow()->ClientToScreen(Centre(first)));
    screen.Press(MouseButton::Left);
    screen.MoveMouse(menu->GetWindow()->ClientToScreen(Centre(menu->Items()[3].rect)));
    screen.Release(MouseButton::Left);
    screen.Click(menu->GetWindow()->ClientToScreen({0, 0}));
    // One Take() covers both the cross-item release and the frame click, so neither may have sent
    // anything.
    EXPECT_TRUE(owner.Take().empty());
    screen.Click({20, 20});
    // Dismissal starts with 1165 rather than kMenuResult and carries the tab id given to Create.
    EXPECT_EQ(owner.Take(), (std::vector<Sent>{{1165, kTabId, 13}}));
}

} // namespace
} // namespace zelkor9::test
