/*
 * Reads and writes the text profile file: a "[Setting]" line, then key=value lines in one fixed
 * order, with numbers as fixed-width hex or as decimal text. FormatProfileFile lays the lines out
 * through ProfileWriter. ReadFields walks the same sequence with ProfileReader and takes each
 * value by its position, not by its key, so any change to the order on one side needs the same
 * change on the other. ReadProfileFile parses into a copy of the record and swaps it in only on
 * full success. Otherwise it resets the record and rewrites the slot file.
 */
#include "model/ProfileFile.h"

#include "model/AppConfig.h"
#include "model/TextNumbers.h"
#include "text/CStdioFileEx.h"
#include "text/TextTable.h"

#include <string_view>

namespace zelkor9 {
namespace {

constexpr std::u16string_view kHeader = u"[Setting]";
// Each macro action takes eight hex digits (four bytes), so the AllAction value has exactly this
// length: 2000 characters for 250 slots.
constexpr size_t kAllActionLength = MacroKey::kMaxActions * 8;

// Builds the file line by line in the writer's exact format.
class ProfileWriter {
public:
    std::u16string text;

    // Leading tabs only indent the text. The reader keeps them as part of the key, which it
    // ignores except for the option pairs, and those are written without tabs.
    void Begin(int tabs, std::u16string_view key) {
        text.append(static_cast<size_t>(tabs), u'\t');
        text.append(key);
    }
    // Writes a numbered key: Begin(1, u"XYSetting", 3, u"ValueX=") gives a tab followed by
    // "XYSetting3ValueX=".
    void Begin(int tabs, std::u16string_view prefix, long long number, std::u16string_view rest) {
        text.append(static_cast<size_t>(tabs), u'\t');
        text.append(prefix);
        AppendDecimal(text, number);
        text.append(rest);
    }
    // The reader takes values at fixed offsets, so each value must come out in exactly `digits`
    // characters.
    void Hex(uint32_t value, int digits) { AppendHex(text, value, digits); }
    // Six hex digits, red first, which is the layout ColorAt reads back.
    void Rgb(Color color) {
        Hex(ColorRed(color), 2);
        Hex(ColorGreen(color), 2);
        Hex(ColorBlue(color), 2);
    }
    void Bytes(const std::array<uint8_t, 3>& bytes) {
        for (const uint8_t b : bytes) {
            Hex(b, 2);
        }
    }
    void Text(std::u16string_view value) { text.append(value); }
    void Decimal(long long value) { AppendDecimal(text, value); }
    void Char(char16_t c) { text.push_back(c); }
    void End() { text.push_back(u'\n'); }

    // "XX|XX|...|XX": one value per effect.
    void EffectList(const std::array<uint8_t, kLightingEffectCount>& values) {
        // Each entry takes three characters (two digits and a bar), except the last;
        // ReadEffectList relies on this stride.
        for (size_t e = 0; e < values.size(); ++e) {
            Hex(values[e], 2);
            if (e + 1 < values.size()) {
                Char(u'|');
            }
        }
    }
};

// The reader's view of one line: the text before and after the first "=".
struct Field {
    // Both views point into the reader's line buffer and stay valid only until the next Next or
    // Header call. That is why ReadFields copies or parses each value before reading on.
    std::u16string_view key;
    std::u16string_view value;
};

class ProfileReader {
public:
    explicit ProfileReader(CStdioFileEx& file) : file_(file) {}

    bool Header() { return file_.ReadString(line_) && line_ == kHeader; }

    // The next line split at its first "="; false when the file has ended, the line has no
    // "=", or the "=" comes first where a key is required.
    bool Next(Field& field, bool equalsMayBeFirst = false) {
        if (!file_.ReadString(line_)) {
            return false;
        }
        // Splitting at the first "=" lets values such as URLs contain further "=" signs.
        const size_t equals = line_.find(u'=');
        if (equals == std::u16string::npos || (equals == 0 && !equalsMayBeFirst)) {
            return false;
        }
        const std::u16string_view whole = line_;
        field.key = whole.substr(0, equals);
        field.value = whole.substr(equals + 1);
        return true;
    }

private:
    CStdioFileEx& file_;
    std::u16string line_;
};

// Two hex digits starting at `offset`, narrowed to a byte.
uint8_t ByteAt(std::u16string_view value, size_t offset) {
    return static_cast<uint8_t>(HexField(value, offset, 2));
}

Color ColorAt(std::u16string_view value, size_t offset) {
    return MakeColor(ByteAt(value, offset), ByteAt(value, offset + 2), ByteAt(value, offset + 4));
}

// The six digits of a three-byte line, first byte first.
std::array<uint8_t, 3> ThreeBytes(std::u16string_view value) {
    return {ByteAt(value, 0), ByteAt(value, 2), ByteAt(value, 4)};
}

void ReadEffectList(std::u16string_view value, std::array<uint8_t, kLightingEffectCount>& out) {
    for (size_t j = 0; j < out.size(); ++j) {
        // Entry j starts at 3 x j, matching the writer's "XX|" entries; entry 2 is read from
        // characters 6 and 7.
        out[j] = ByteAt(value, 3 * j);
    }
}

// Reads everything after the header into `r`; false at the first broken rule.
bool ReadFields(ProfileReader& reader, ProfileSettings& r) {
    Field f;
    // The n-th line becomes option n whatever its key says. Keys are stored as read and are not
    // compared with the expected names.
    for (OptionPair& pair : r.OptionPairs) {
        if (!reader.Next(f)) {
            return false;
        }
        pair.key = f.key;
        pair.value = f.value;
    }

    if (!reader.Next(f)) {
        return false;
    }
    r.DPIOffOnFlagValue = ByteAt(f.value, 0);
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        if (!reader.Next(f)) {
            return false;
        }
        // Four hex digits per DPI value; the X and Y lines alternate for each level.
        r.XYSettingValueX[level] = static_cast<uint16_t>(HexField(f.value, 0, 4));
        if (!reader.Next(f)) {
            return false;
        }
        r.XYSettingValueY[level] = static_cast<uint16_t>(HexField(f.value, 0, 4));
    }
    if (!reader.Next(f)) {
        return false;
    }
    r.CurrentDPILevelValue = ByteAt(f.value, 0);
    for (Color& color : r.DPILevelIndication) {
        if (!reader.Next(f)) {
            return false;
        }
        color = ColorAt(f.value, 0);
    }
    if (!reader.Next(f)) {
        return false;
    }
    r.AngleSnapValue = ByteAt(f.value, 0);
    if (!reader.Next(f)) {
        return false;
    }
    r.LiftDetectionValue = ByteAt(f.value, 0);

    if (!reader.Next(f)) {
        return false;
    }
    // Names are taken as raw text after the "=".
    r.PollingRateName = f.value;
    if (!reader.Next(f)) {
        return false;
    }
    r.PollingRateValue = ThreeBytes(f.value);

    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting1Name = f.value;
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting1ModeValue = ThreeBytes(f.value);
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting1OffOn = ByteAt(f.value, 0);
    if (!reader.Next(f)) {
        return false;
    }
    ReadEffectList(f.value, r.Lighting1Speed);
    if (!reader.Next(f)) {
        return false;
    }
    ReadEffectList(f.value, r.Lighting1Brightness);
    if (!reader.Next(f)) {
        return false;
    }
    // One line holds all effects. Slot s of effect e is flat entry e x kColorSlotCount + s, read
    // at three characters per entry: two digits and a "|" or ";".
    for (size_t j = 0; j < kLightingEffectCount * kColorSlotCount; ++j) {
        r.Lighting1ColorSelected[j / kColorSlotCount][j % kColorSlotCount] = ByteAt(f.value, 3 * j);
    }
    if (!reader.Next(f)) {
        return false;
    }
    for (size_t j = 0; j < kLightingEffectCount * kColorSlotCount; ++j) {
        // Same flat order as the selection line, but seven characters per entry: six colour digits
        // and a separator.
        r.Lighting1FixedColor[j / kColorSlotCount][j % kColorSlotCount] = ColorAt(f.value, 7 * j);
    }
    if (!reader.Next(f)) {
        return false;
    }
    ReadEffectList(f.value, r.Lighting1Direction);

    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2Name = f.value;
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2ModeValue = ThreeBytes(f.value);
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2OffOn = ByteAt(f.value, 0);
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2Speed = ByteAt(f.value, 0);
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2Brightness = ByteAt(f.value, 0);
    if (!reader.Next(f)) {
        return false;
    }
    r.Lighting2FixedColor = ColorAt(f.value, 0);

    // Each button spans seven lines: name, URL, value, macro index, macro name, action count and
    // all actions.
    for (ButtonAssignment& button : r.Buttons) {
        if (!reader.Next(f)) {
            return false;
        }
        button.Name = f.value;
        if (!reader.Next(f)) {
            return false;
        }
        button.URL = f.value;
        if (!reader.Next(f)) {
            return false;
        }
        // Three bytes from six hex digits, as the writer's Bytes emits them.
        button.Value = {ByteAt(f.value, 0), ByteAt(f.value, 2), ByteAt(f.value, 4)};

        // The macro lines may have an empty key.
        if (!reader.Next(f, true) || f.value.empty()) {
            return false;
        }
        // An empty index value has already failed the read in the line above, so there is always
        // text to take a number from.
        button.MacroKeyIndex = LeadingUnsigned(f.value);
        if (!reader.Next(f, true)) {
            return false;
        }
        // Only the name, the count and the actions come from the file. The copy's macro index,
        // loop settings and command count stay as the record had them.
        button.Macro.name = f.value;
        if (!reader.Next(f, true) || f.value.empty()) {
            return false;
        }
        // A macro holds 250 slots; a larger count would reach past them.
        button.Macro.MacroActionNum =
            std::min<uint32_t>(LeadingUnsigned(f.value), MacroKey::kMaxActions);
        // The action line must hold exactly kAllActionLength characters, one 8-digit group per
        // slot; any other length fails the read.
        if (!reader.Next(f, true) || f.value.size() != kAllActionLength) {
            return false;
        }
        // Every slot is read, including those beyond MacroActionNum, so unused slots pass through
        // a write and read unchanged.
        for (size_t slot = 0; slot < button.Macro.actions.size(); ++slot) {
            const size_t at = 8 * slot;
            button.Macro.actions[slot] =
                MakeAction(ByteAt(f.value, at), ByteAt(f.value, at + 2), ByteAt(f.value, at + 4),
                           ByteAt(f.value, at + 6));
        }
    }
    return true;
}

} // namespace

// Writes the header, then every field in the order ReadFields expects.
std::u16string FormatProfileFile(const ProfileSettings& r) {
    ProfileWriter w;
    w.text.reserve(40000);
    w.Text(kHeader);
    w.End();
    // Option pairs are written bare, as key=value without tabs, and the reader keeps their keys.
    for (const OptionPair& pair : r.OptionPairs) {
        w.Text(pair.key);
        w.Char(u'=');
        w.Text(pair.value);
        w.End();
    }

    // The DPI enable bits as two hex digits; for example, 3F enables levels 1 to 6.
    w.Begin(0, u"DPIOffOnFlagValue=");
    w.Hex(r.DPIOffOnFlagValue, 2);
    w.End();
    // XY lines are numbered from 1, so level 0 writes XYSetting1ValueX and XYSetting1ValueY.
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        const auto number = static_cast<long long>(level + 1);
        w.Begin(1, u"XYSetting", number, u"ValueX=");
        w.Hex(r.XYSettingValueX[level], 4);
        w.End();
        w.Begin(1, u"XYSetting", number, u"ValueY=");
        w.Hex(r.XYSettingValueY[level], 4);
        w.End();
    }
    w.Begin(1, u"CurrentDPILevelValue=");
    w.Hex(r.CurrentDPILevelValue, 2);
    w.End();
    // Numbered from 0, unlike the XY lines, and spelled "Valuer": the stored files have it so.
    for (size_t level = 0; level < kDpiLevelCount; ++level) {
        w.Begin(1, u"DPILevelIndication", static_cast<long long>(level), u"Valuer=");
        w.Rgb(r.DPILevelIndication[level]);
        w.End();
    }
    w.Begin(1, u"AngleSnapValue=");
    w.Hex(r.AngleSnapValue, 2);
    w.End();
    w.Begin(1, u"LiftDetectionValue=");
    w.Hex(r.LiftDetectionValue, 2);
    w.End();

    w.Begin(0, u"PollingRateName=");
    w.Text(r.PollingRateName);
    w.End();
    w.Begin(1, u"PollingRateValue=");
    w.Bytes(r.PollingRateValue);
    w.End();

    w.Begin(0, u"Lighting1Name=");
    w.Text(r.Lighting1Name);
    w.End();
    w.Begin(1, u"Lighting1ModeValue=");
    w.Bytes(r.Lighting1ModeValue);
    w.End();
    w.Begin(1, u"Lighting1OffOn=");
    w.Hex(r.Lighting1OffOn, 2);
    w.End();
    w.Begin(1, u"Lighting1Speed=");
    w.EffectList(r.Lighting1Speed);
    w.End();
    w.Begin(1, u"Lighting1Brightness=");
    w.EffectList(r.Lighting1Brightness);
    w.End();
    w.Begin(1, u"Lighting1ColorSelected=");
    // Within each effect the slots are separated by "|" and the last one ends with ";". Every
    // entry is therefore three characters, and the line ends with ";".
    for (const auto& effect : r.Lighting1ColorSelected) {
        for (size_t slot = 0; slot < effect.size(); ++slot) {
            w.Hex(effect[slot], 2);
            w.Char(slot + 1 < effect.size() ? u'|' : u';');
        }
    }
    w.End();
    w.Begin(1, u"Lighting1FixedColor=");
    for (const auto& effect : r.Lighting1FixedColor) {
        for (size_t slot = 0; slot < effect.size(); ++slot) {
            w.Rgb(effect[slot]);
            w.Char(slot + 1 < effect.size() ? u'|' : u';');
        }
    }
    w.End();
    w.Begin(1, u"Lighting1Direction=");
    w.EffectList(r.Lighting1Direction);
    w.End();

    w.Begin(0, u"Lighting2Name=");
    w.Text(r.Lighting2Name);
    w.End();
    w.Begin(1, u"Lighting2ModeValue=");
    w.Bytes(r.Lighting2ModeValue);
    w.End();
    w.Begin(1, u"Lighting2OffOn=");
    w.Hex(r.Lighting2OffOn, 2);
    w.End();
    w.Begin(1, u"Lighting2Speed=");
    w.Hex(r.Lighting2Speed, 2);
    w.End();
    w.Begin(1, u"Lighting2Brightness=");
    w.Hex(r.Lighting2Brightness, 2);
    w.End();
    w.Begin(1, u"Lighting2FixedColor=");
    w.Rgb(r.Lighting2FixedColor);
    w.End();

    // Buttons are numbered from 0 in their keys.
    for (size_t u = 0; u < r.Buttons.size(); ++u) {
        const ButtonAssignment& button = r.Buttons[u];
        const auto number = static_cast<long long>(u);
        w.Begin(0, u"Key", number, u"Name=");
        w.Text(button.Name);
        w.End();
        w.Begin(1, u"Key", number, u"URL=");
        w.Text(button.URL);
        w.End();
        w.Begin(1, u"Key", number, u"Value=");
        w.Bytes({button.Value.b0, button.Value.b1, button.Value.b2});
        w.End();
        // The index line carries no button number.
        w.Begin(1, u"MacroKeyIndex=");
        w.Decimal(button.MacroKeyIndex);
        w.End();
        w.Begin(1, u"MacroKey", number, u"Name=");
        w.Text(button.Macro.name);
        w.End();
        w.Begin(2, u"MacroActionNum=");
        w.Decimal(button.Macro.MacroActionNum);
        w.End();
        // Every slot, used or not, so the file keeps the whole macro as it was.
        w.Begin(2, u"AllAction=");
        for (const MacroAction action : button.Macro.actions) {
            // Four bytes per action, two digits each, giving the 8-character groups that
            // ReadFields expects.
            for (int k = 0; k < 4; ++k) {
                w.Hex(ActionByte(action, k), 2);
            }
        }
        w.End();
    }
    return std::move(w.text);
}

// Returns true only when both the write and the close succeed; a failure at close also counts as
// failure.
bool WriteProfileFile(const ProfileSettings& record, const std::filesystem::path& path) {
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Replace)) {
        return false;
    }
    const bool written = file.WriteString(FormatProfileFile(record));
    return file.Close() && written;
}

bool ReadProfileFile(ProfileSettings& record, const std::filesystem::path& path,
                     const ProfileReadContext& context) {
    {
        CStdioFileEx file;
        if (file.Open(path, CStdioFileEx::Mode::Read)) {
            // Read into a copy so a file that breaks off half-way leaves nothing of itself
            // behind in the record.
            ProfileSettings read = record;
            ProfileReader reader(file);
            // A wrong header or any broken field falls through to the reset, with the file already
            // closed.
            if (reader.Header() && ReadFields(reader, read)) {
                record = std::move(read);
                return true;
            }
        }
    }
    // Reached when the file cannot be opened or does not read completely. The record is rebuilt
    // from defaults and written back, and the write's result does not change the false return.
    ResetProfile(record, context.profile, context.texts, context.sensorId);
    WriteProfileFile(record, context.slotPath);
    return false;
}

// Profiles 0 to kProfileCount - 1 are each written to their own slot path; a failed write does not
// stop the others.
void WriteAllProfileFiles(const ProfileTable& profiles, const AppConfig& config) {
    for (int n = 0; n < kProfileCount; ++n) {
        WriteProfileFile(profiles[static_cast<size_t>(n)], config.ProfileSlotPath(n));
    }
}

} // namespace zelkor9
