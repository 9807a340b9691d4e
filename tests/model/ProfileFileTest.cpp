/*
 * Tests the profile file through WriteProfileFile, ReadProfileFile and FormatProfileFile. The file
 * is UTF-16 little-endian text with a byte order mark and a fixed layout: a [Setting] header, the
 * option pairs, a DPI block, polling and lighting lines, then seven lines per button. A fully set
 * profile must survive a write, a read and a second write with identical bytes. A missing file, or
 * a read that meets anything the format does not tolerate, resets the record as the context's
 * profile number and writes that reset profile to the context's slot path. A good read writes
 * nothing there.
 */
#include "model/ProfileFile.h"

#include "tests/model/SettingsTestSupport.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

using test::JoinLines;
using test::NumberedTexts;
using test::ReadLines;
using test::TempDir;

// Line numbers (0-based) of the file layout.
constexpr size_t kFirstButtonLine = 68;
// 68 fixed lines precede the buttons, followed by 7 lines per button; with the 16 buttons Key0 to
// Key15, that gives 180 lines.
constexpr size_t kLineCount = kFirstButtonLine + 7 * kButtonCount;
// Line (0 to 6) within one button's block: name, URL, value, MacroKeyIndex, macro name,
// MacroActionNum, AllAction. For example, ButtonLine(2, 3) is 68 + 14 + 3 = 85, the MacroKeyIndex
// line of Key2.
constexpr size_t ButtonLine(size_t button, size_t line) {
    return kFirstButtonLine + 7 * button + line;
}

// A profile in which every field differs from its default, texts with odd characters.
ProfileSettings EveryFieldSet() {
    // Non-ASCII letters, a euro sign and a trailing carriage return in the option texts must come
    // back unchanged from a read, so the round trip shows they are kept whole.
    ProfileSettings r;
    for (size_t i = 0; i < kOptionCount; ++i) {
        r.OptionPairs[i] = {u"Key" + DecimalText(static_cast<long long>(i)) + u"ä",
                            u"v=" + DecimalText(static_cast<long long>(i)) + u"€\r"};
    }
    for (size_t u = 0; u < kButtonCount; ++u) {
        ButtonAssignment& b = r.Buttons[u];
        const auto n = static_cast<uint8_t>(u);
        b.Name = u"Name中" + DecimalText(n);
        b.URL = u"https://example.org/?a=" + DecimalText(n);
        // Arbitrary bytes in all three positions check that any button value comes back as
        // written.
        b.Value = {static_cast<uint8_t>(0x90 + n), static_cast<uint8_t>(0xF0 | n), 0xAB};
        // Values above INT_MAX show that the full unsigned range of MacroKeyIndex survives the
        // round trip.
        b.MacroKeyIndex = 4'000'000'000u + n;
        b.Macro.name = u"Macro " + DecimalText(n);
        // Button 15 takes the largest count, 250; the others take 3 × n, so no two buttons share a
        // count.
        b.Macro.MacroActionNum = u == 15 ? 250 : 3u * n;
        // AllAction stores all 250 slots as eight hex digits each, 2000 characters in all. Filling
        // every slot, not just the counted ones, checks that unused slots are written and read
        // too.
        for (size_t k = 0; k < MacroKey::kMaxActions; ++k) {
            b.Macro.actions[k] =
                MakeAction(static_cast<uint8_t>(k), n, 0xAB, static_cast<uint8_t>(0xFF - k));
        }
    }
    r.PollingRateName = u"1000 Hz";
    r.PollingRateValue = {6, 0x12, 0xFE};
    r.Lighting1OffOn = 0xA5;
    r.Lighting1Name = u"Wave";
    r.Lighting1ModeValue = {10, 0x55, 0xAA};
    for (size_t e = 0; e < kLightingEffectCount; ++e) {
        r.Lighting1Speed[e] = static_cast<uint8_t>(13 * e + 1);
        r.Lighting1Brightness[e] = static_cast<uint8_t>(0xF0 - e);
        r.Lighting1Direction[e] = static_cast<uint8_t>(e % 2 == 0 ? 0xFF : 1);
        for (size_t s = 0; s < kColorSlotCount; ++s) {
            r.Lighting1ColorSelected[e][s] = static_cast<uint8_t>(e * 16 + s + 2);
            r.Lighting1FixedColor[e][s] =
                MakeColor(static_cast<uint8_t>(20 * e + s), static_cast<uint8_t>(0xFF - s),
                          static_cast<uint8_t>(e + 0xA0));
        }
    }
    r.Lighting2OffOn = 7;
    r.Lighting2Name = u"Zone 2";
    r.Lighting2ModeValue = {3, 4, 5};
    r.Lighting2Speed = 0x9C;
    r.Lighting2Brightness = 0x0D;
    r.Lighting2FixedColor = RgbHex(0x123456);
    r.DPIOffOnFlagValue = 0xC3;
    for (size_t k = 0; k < kDpiLevelCount; ++k) {
        r.XYSettingValueX[k] = static_cast<uint16_t>(0x1ABC + 0x1000 * k);
        r.XYSettingValueY[k] = static_cast<uint16_t>(0xFFFF - k);
        r.DPILevelIndication[k] = RgbHex(0x0F2030 * (k + 1) & 0xFFFFFF);
    }
    r.CurrentDPILevelValue = 0x07;
    r.AngleSnapValue = 0x7E;
    r.LiftDetectionValue = 0x81;
    return r;
}

// Sets what the file does not store, as a record that is read into may hold it.
void SetUnstoredMacroFields(ProfileSettings& record) {
    // Both the record read into and the expected record get these values, so equality after a read
    // shows the read keeps them rather than clearing them.
    for (ButtonAssignment& button : record.Buttons) {
        button.Macro.MacroKeyIndex = 55;
        button.Macro.MacroKeyLoopType = 1;
        button.Macro.MacroKeyLoopNum = 200;
        button.Macro.MacroCommandActionNum = 9;
    }
}

TEST(WriteProfileFile, DefaultProfileLineByLine) {
    TempDir dir;
    const TextTable texts = NumberedTexts();
    // Profile 0 on sensor 0x3311. With NumberedTexts, each localised name is T followed by a text
    // number, and the profile name is text 85 plus the profile number: T85 here.
    ASSERT_TRUE(WriteProfileFile(test::ResetRecord(0, texts, 0x3311), dir / "p.psf"));
    const auto bytes = test::ReadBytes(dir / "p.psf");
    ASSERT_GE(bytes.size(), 4u);
    // Little-endian UTF-16 puts the low byte first, so FF FE is the byte order mark, and
    // bytes[size - 2] is the low byte of the final character.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[bytes.size() - 2], '\n') << "the last line ends with one line feed";

    const auto lines = ReadLines(dir / "p.psf");
    ASSERT_EQ(lines.size(), kLineCount);
    // Option lines have no indent, while DPI, polling and lighting detail lines start with one
    // tab. DPI levels are four hex digits, flags and single bytes two, and colours six.
    const std::vector<std::u16string> head = {
        u"[Setting]",
        u"ProfileName=T85",
        u"GameFile0=",
        u"GameFile1=",
        u"GameFile2=",
        u"DoubleClickSpeed=6",
        u"PointerSpeed=5",
        u"AccelerationEnable=1",
        u"ScrollWheelSpeed=2",
        u"ScrollWheelPageEnable=0",
        u"TiltSpeed=2",
        u"Sensitivity_X=4",
        u"Sensitivity_Y=4",
        u"XYSynchronous=1",
        u"X_DPI=1",
        u"Y_DPI=1",
        u"MoveLightingOnOffMode=1",
        u"PowerDownTime=20",
        u"LiftDetectionHeight=2",
        u"KeyDebounce=2",
        u"MotionWakeup=1",
        u"AngleSnap=0",
        u"MotionSync=1",
        u"RippleControl=0",
        u"DPIOffOnFlagValue=3F",
        u"\tXYSetting1ValueX=000B",
        u"\tXYSetting1ValueY=000B",
        u"\tXYSetting2ValueX=000F",
        u"\tXYSetting2ValueY=000F",
        u"\tXYSetting3ValueX=0017",
        u"\tXYSetting3ValueY=0017",
        u"\tXYSetting4ValueX=001F",
        u"\tXYSetting4ValueY=001F",
        u"\tXYSetting5ValueX=003F",
        u"\tXYSetting5ValueY=003F",
        u"\tXYSetting6ValueX=007F",
        u"\tXYSetting6ValueY=007F",
        u"\tXYSetting7ValueX=007F",
        u"\tXYSetting7ValueY=007F",
        u"\tXYSetting8ValueX=00E3",
        u"\tXYSetting8ValueY=00E3",
        u"\tCurrentDPILevelValue=01",
        u"\tDPILevelIndication0Valuer=FF0000",
        u"\tDPILevelIndication1Valuer=0000FF",
        u"\tDPILevelIndication2Valuer=00FF00",
        u"\tDPILevelIndication3Valuer=FFFF00",
        u"\tDPILevelIndication4Valuer=00FFFF",
        u"\tDPILevelIndication5Valuer=FF00FF",
        u"\tDPILevelIndication6Valuer=E26B0A",
        u"\tDPILevelIndication7Valuer=FFFFFF",
        u"\tAngleSnapValue=00",
        u"\tLiftDetectionValue=01",
        u"PollingRateName=500HZ",
        u"\tPollingRateValue=020000",
        u"Lighting1Name=T101",
        u"\tLighting1ModeValue=020000",
        u"\tLighting1OffOn=01",
        u"\tLighting1Speed=01|01|01|01|01|01|01|01|01|01|00",
        u"\tLighting1Brightness=03|03|03|03|03|03|03|03|03|03|00",
    };
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(lines[i], head[i]) << "line " << i;
    }

    const std::u16string none = u"00|00|00|00|00|00|00|00|00|00;";
    const std::u16string selected =
        u"\tLighting1ColorSelected=" + none + none + none + none +
        u"01|01|00|00|00|00|00|00|00|00;" + u"01|01|01|01|01|01|01|00|00|00;" +
        u"01|00|00|00|00|00|00|00|00|00;" + none + u"01|01|01|01|01|01|01|01|00|00;" + none + none;
    // 24 characters for the tab and key, then 11 effects of ten two-digit slots. Each slot is
    // followed by '|', or by ';' after the tenth: 11 × 30 = 330.
    EXPECT_EQ(lines[59], selected);
    EXPECT_EQ(lines[59].size(), 24u + 330u);

    const std::u16string black =
        u"000000|000000|000000|000000|000000|000000|000000|000000|000000|000000;";
    const std::u16string fixed =
        u"\tLighting1FixedColor=" + black + black + black + black +
        u"00FF00|FA006A|000000|000000|000000|000000|000000|000000|000000|000000;" +
        u"FF0000|00FF00|0000FF|00FFFF|FFFF00|FF00FF|FFFFFF|000000|000000|000000;" +
        u"FF00FF|000000|000000|000000|000000|000000|000000|000000|000000|000000;" + black +
        u"FF0000|00FF00|0000FF|FFFF00|00FFFF|FA00FA|FFFFFF|FA46FF|000000|000000;" + black + black;
    EXPECT_EQ(lines[60], fixed);
    // Same shape with six-digit colours: a 21-character key, then 11 × 70 = 770.
    EXPECT_EQ(lines[60].size(), 21u + 770u);

    const std::vector<std::u16string> lighting = {
        u"\tLighting1Direction=00|00|01|00|00|00|00|00|00|00|00",
        u"Lighting2Name=T100",
        u"\tLighting2ModeValue=010000",
        u"\tLighting2OffOn=00",
        u"\tLighting2Speed=00",
        u"\tLighting2Brightness=00",
        u"\tLighting2FixedColor=000000",
    };
    for (size_t i = 0; i < lighting.size(); ++i) {
        EXPECT_EQ(lines[61 + i], lighting[i]) << "line " << 61 + i;
    }

    // 2000 zeros: 250 empty actions of eight digits each.
    const std::u16string noActions = u"\t\tAllAction=" + std::u16string(2000, u'0');
    const std::vector<std::u16string> firstButton = {
        u"Key0Name=T20",
        u"\tKey0URL=",
        u"\tKey0Value=100100",
        u"\tMacroKeyIndex=0",
        u"\tMacroKey0Name=",
        u"\t\tMacroActionNum=0",
        noActions,
    };
    const std::vector<std::u16string> lastButton = {
        u"Key15Name=5",
        u"\tKey15URL=",
        u"\tKey15Value=700022",
        u"\tMacroKeyIndex=0",
        u"\tMacroKey15Name=",
        u"\t\tMacroActionNum=0",
        noActions,
    };
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(lines[ButtonLine(0, i)], firstButton[i]);
        EXPECT_EQ(lines[ButtonLine(15, i)], lastButton[i]);
    }
    // Key7 keeps its literal name. Its value 70 08 07 is category 0x70, modifier byte 0x08 and
    // usage 0x07.
    EXPECT_EQ(lines[ButtonLine(7, 0)], u"Key7Name=WIN+D");
    EXPECT_EQ(lines[ButtonLine(7, 2)], u"\tKey7Value=700807");
    // The last line is Key15's AllAction: two tabs, the 10 characters of AllAction=, and 2000
    // digits.
    EXPECT_EQ(lines.back().size(), 12u + 2000u);
}

TEST(ProfileFile, WriteReadWriteReproducesEveryStoredField) {
    TempDir dir;
    const TextTable texts = NumberedTexts();
    const ProfileSettings original = EveryFieldSet();
    ASSERT_TRUE(WriteProfileFile(original, dir / "a.psf"));

    ProfileSettings back;
    SetUnstoredMacroFields(back);
    // The context gives the profile number, the texts, the sensor id, and the slot path a failed
    // read writes its reset profile to.
    const ProfileReadContext context{1, texts, 0x3311, dir / "slot.psf"};
    ASSERT_TRUE(ReadProfileFile(back, dir / "a.psf", context));
    EXPECT_FALSE(std::filesystem::exists(dir / "slot.psf")) << "a good read writes nothing";

    // The macro copies keep what the file does not store: loop settings, index, command count.
    ProfileSettings expected = original;
    SetUnstoredMacroFields(expected);
    EXPECT_EQ(back.OptionPairs, expected.OptionPairs);
    for (size_t u = 0; u < kButtonCount; ++u) {
        // Per-button checks run before the full comparison, so a failure names the button.
        EXPECT_TRUE(back.Buttons[u] == expected.Buttons[u]) << "button " << u;
    }
    EXPECT_EQ(back.Lighting1FixedColor, expected.Lighting1FixedColor);
    EXPECT_EQ(back.DPILevelIndication, expected.DPILevelIndication);
    EXPECT_TRUE(back == expected);

    ASSERT_TRUE(WriteProfileFile(back, dir / "b.psf"));
    // The second write must match the first byte for byte, and the formatted text of the read
    // record must equal that of the original.
    EXPECT_EQ(test::ReadBytes(dir / "b.psf"), test::ReadBytes(dir / "a.psf"));
    EXPECT_EQ(FormatProfileFile(back), FormatProfileFile(original));
}

// edit alters the lines of a good file. reads says whether the read must succeed, and if so, check
// compares the record with the source. bom false writes the file without a byte order mark.
struct BrokenCase {
    const char* name;
    std::function<void(std::vector<std::u16string>&)> edit;
    bool reads;
    std::function<void(const ProfileSettings&, const ProfileSettings&)> check; // read, source
    bool bom = true;
};

// Rejected here: too few lines, no byte order mark, a header that is not exactly [Setting], option
// or DPI lines without '=' or starting with it, a blank option line, an empty macro index or
// count, and an AllAction line not exactly 2000 characters long. Accepted: empty names, swapped
// options, short or non-hex digits, lower-case hex, '=' first on the four macro lines, and extra
// lines after the last button.
TEST(ReadProfileFile, ToleratesWhatTheFormatAllowsAndResetsOnAnythingElse) {
    // line(i, text) builds an edit that replaces line i with text.
    const auto line = [](size_t index, std::u16string text) {
        return [index, text](std::vector<std::u16string>& lines) { lines[index] = text; };
    };
    const auto nothing = [](const ProfileSettings&, const ProfileSettings&) {};
    const std::u16string actions2000 = std::u16string(2000, u'1');
    // resize(24) keeps only the header and the 23 option lines, pop_back drops the final AllAction
    // line, and AllAction lengths of 1999 and 2001 bracket the required 2000.
    const BrokenCase cases[] = {
        {"header and options only", [](auto& l) { l.resize(24); }, false, nothing},
        {"ends before the last action line", [](auto& l) { l.pop_back(); }, false, nothing},
        {"empty file", [](auto& l) { l.clear(); }, false, nothing},
        {"no byte order mark", [](auto&) {}, false, nothing, false},
        {"header in lower case", line(0, u"[setting]"), false, nothing},
        {"header with a carriage return", line(0, u"[Setting]\r"), false, nothing},
        {"option without =", line(3, u"GameFile2"), false, nothing},
        {"option with = first", line(3, u"=x"), false, nothing},
        {"blank line among the options", [](auto& l) { l.insert(l.begin() + 5, u""); }, false,
         nothing},
        {"DPI line without =", line(30, u"\tXYSetting3ValueY"), false, nothing},
        {"= first on a button value", line(ButtonLine(0, 2), u"=100100"), false, nothing},
        {"= first on a button name", line(ButtonLine(3, 0), u"=x"), false, nothing},
        {"empty MacroKeyIndex", line(ButtonLine(2, 3), u"\tMacroKeyIndex="), false, nothing},
        {"empty MacroActionNum", line(ButtonLine(2, 5), u"\t\tMacroActionNum="), false, nothing},
        {"AllAction of 1999 characters", [](auto& l) { l[ButtonLine(0, 6)].pop_back(); }, false,
         nothing},
        {"AllAction of 2001 characters", [](auto& l) { l[ButtonLine(9, 6)].push_back(u'0'); },
         false, nothing},

        {"empty button name", line(ButtonLine(0, 0), u"Key0Name="), true,
         [](const ProfileSettings& r, const ProfileSettings&) {
             // An empty name is a valid value, since the key and '=' are still there.
             EXPECT_EQ(r.Buttons[0].Name, u"");
         }},
        {"swapped option lines", [](auto& l) { std::swap(l[5], l[6]); }, true,
         [](const ProfileSettings& r, const ProfileSettings& s) {
             EXPECT_EQ(r.OptionPairs[4], s.OptionPairs[5]);
             EXPECT_EQ(r.OptionPairs[5], s.OptionPairs[4]);
             EXPECT_EQ(r.OptionKey(4), u"Key5ä") << "position 4 keeps its meaning";
         }},
        {"short and bad hex fields",
         [](auto& l) {
             // Every field here is short, empty or holds a non-hex character.
             l[24] = u"DPIOffOnFlagValue=F";
             l[25] = u"\tXYSetting1ValueX=1G3";
             l[42] = u"\tDPILevelIndication0Valuer=12";
             l[57] = u"\tLighting1Speed=0A|5";
             l[60] = u"\tLighting1FixedColor=";
             l[ButtonLine(0, 2)] = u"\tKey0Value=zz01";
         },
         true,
         [](const ProfileSettings& r, const ProfileSettings&) {
             // A field keeps the hex digits it has: the single F gives 0x0F, and 1G3 stops at G,
             // giving 0x1.
             EXPECT_EQ(r.DPIOffOnFlagValue, 0x0F);
             EXPECT_EQ(r.XYSettingValueX[0], 0x1);
             // The two digits 12 fill only the first colour byte; the rest stay 0.
             EXPECT_EQ(r.DPILevelIndication[0], MakeColor(0x12, 0, 0));
             // A short list fills the missing effects with 0, including effect 10, which held 33
             // before the read.
             EXPECT_EQ(r.Lighting1Speed,
                       (std::array<uint8_t, 11>{0x0A, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
             EXPECT_EQ(r.Lighting1FixedColor[10][9], 0u);
             // The three bytes of Key0Value come out separately: zz gives 0, yet the following 01
             // still gives 1, and the absent third byte gives 0.
             EXPECT_EQ(r.Buttons[0].Value, (KeyValue{0x00, 0x01, 0x00}));
         }},
        {"lower-case hex", line(24, u"AnyKey=c3"), true,
         [](const ProfileSettings& r, const ProfileSettings&) {
             // The key before '=' is not compared on this line: AnyKey=c3 still sets the flag, and
             // lower-case c3 reads as 0xC3.
             EXPECT_EQ(r.DPIOffOnFlagValue, 0xC3);
         }},
        {"MacroActionNum above 250", line(ButtonLine(4, 5), u"\t\tMacroActionNum=999"), true,
         [](const ProfileSettings& r, const ProfileSettings&) {
             // A count above the 250 action slots is clamped to 250.
             EXPECT_EQ(r.Buttons[4].Macro.MacroActionNum, 250u);
         }},
        {"= first on the four macro lines",
         [actions2000](auto& l) {
             // '=' as the first character is accepted on these four lines, and the text after it
             // is read as the value.
             l[ButtonLine(1, 3)] = u"=12";
             l[ButtonLine(1, 4)] = u"=";
             l[ButtonLine(1, 5)] = u"=3";
             l[ButtonLine(1, 6)] = u"=" + actions2000;
         },
         true,
         [](const ProfileSettings& r, const ProfileSettings&) {
             EXPECT_EQ(r.Buttons[1].MacroKeyIndex, 12u);
             EXPECT_EQ(r.Buttons[1].Macro.name, u"");
             EXPECT_EQ(r.Buttons[1].Macro.MacroActionNum, 3u);
             // Slot 249 is the last of the 250 eight-digit slots, all ones in this case.
             EXPECT_EQ(r.Buttons[1].Macro.actions[249], 0x11111111u);
         }},
        {"lines after the last button",
         [](auto& l) {
             // Lines after the last button are ignored, and the last button's actions still equal
             // the source's.
             l.insert(l.end(), {u"junk", u"", u"="});
         },
         true,
         [](const ProfileSettings& r, const ProfileSettings& s) {
             EXPECT_EQ(r.Buttons[15].Macro.actions, s.Buttons[15].Macro.actions);
         }},
    };

    TempDir dir;
    const TextTable texts = NumberedTexts();
    const ProfileSettings source = EveryFieldSet();
    ASSERT_TRUE(WriteProfileFile(source, dir / "source.psf"));
    const auto sourceLines = ReadLines(dir / "source.psf");
    ASSERT_EQ(sourceLines.size(), kLineCount);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = sourceLines;
        c.edit(lines);
        const auto input = dir / "input.psf";
        const auto slot = dir / "slot.psf";
        // Removing the slot first stops a file from an earlier case from passing the existence
        // checks.
        std::filesystem::remove(slot);
        test::WriteUtf16(input, JoinLines(lines), c.bom);
        const auto inputBytes = test::ReadBytes(input);

        ProfileSettings record;
        // A marker in effect 10, which a reset does not touch, shows that the failed read resets
        // this record in place instead of replacing it.
        record.Lighting1Speed[10] = 33;
        const ProfileSettings before = record;
        const bool read = ReadProfileFile(record, input, {2, texts, 0x3399, slot});
        EXPECT_EQ(read, c.reads);
        if (read) {
            c.check(record, source);
            EXPECT_FALSE(std::filesystem::exists(slot));
            continue;
        }
        // Reset, named as profile 2, with nothing of the broken file left behind.
        ProfileSettings reset = before;
        // The expected state is the record as it was before the read, reset as profile 2 for the
        // context's sensor 0x3399.
        ResetProfile(reset, 2, texts, 0x3399);
        EXPECT_TRUE(record == reset);
        // T87 is text 85 plus profile 2.
        EXPECT_EQ(record.OptionValue(Option::ProfileName), u"T87");
        EXPECT_EQ(record.Lighting1Speed[10], 33);
        ASSERT_TRUE(WriteProfileFile(reset, dir / "expected.psf"));
        // The slot file must equal, byte for byte, a write of the reset record.
        EXPECT_EQ(test::ReadBytes(slot), test::ReadBytes(dir / "expected.psf"));
        EXPECT_EQ(test::ReadBytes(input), inputBytes) << "the file that was read stays as it was";
    }
}

// A missing file fails like a broken one: the record is reset as profile 4, named T89, the full
// 180-line reset profile is written to the slot, and the missing path is not created.
TEST(ReadProfileFile, MissingFileResetsIntoTheSlot) {
    TempDir dir;
    const TextTable texts = NumberedTexts();
    ProfileSettings record = EveryFieldSet();
    EXPECT_FALSE(ReadProfileFile(record, dir / "missing.psf", {4, texts, 0x3311, dir / "s.psf"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.psf"));
    EXPECT_EQ(record.OptionValue(Option::ProfileName), u"T89");
    EXPECT_EQ(ReadLines(dir / "s.psf").size(), kLineCount);
}

TEST(WriteProfileFile, UnwritablePlaceFailsAndLeavesTheOldFile) {
    TempDir dir;
    const ProfileSettings record = EveryFieldSet();
    // Writing into a folder that does not exist fails.
    EXPECT_FALSE(WriteProfileFile(record, dir / "no-such-folder" / "p.psf"));
    test::WriteUtf16(dir / "file", u"old\n");
    // A parent path that is a regular file also fails. That file keeps its bytes and remains the
    // only entry in the directory, so no partial or temporary file is left.
    EXPECT_FALSE(WriteProfileFile(record, dir / "file" / "p.psf"));
    EXPECT_EQ(test::ReadBytes(dir / "file"), test::Utf16Bytes(u"old\n"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

} // namespace
} // namespace zelkor9
