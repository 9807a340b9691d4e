/*
 * Reads and writes the macro library as UTF-16 text, one field per line. Reading pulls lines
 * through LineReader, takes values with ValueOf, FourValues and ParseNumber, fills a MacroKey in
 * ReadMacro and hands each finished item to MacroLibrary::PlaceItem; the first malformed line ends
 * reading and keeps what was placed. Writing collects text in LibraryWriter's buffer, which goes
 * to the file in chunks of at least 32K. WriteItem emits each item in ForEachItem order, and a
 * final Flush then Close completes the file. Reader and writer share one field order: name,
 * location, folder flag, open flag, then for macros five numbers and the action line.
 */
#include "macro/MacroLibraryFile.h"

#include "text/CStdioFileEx.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace zelkor9 {
namespace {

constexpr std::u16string_view kHeader = u"[MacroLibrary]";
constexpr size_t kActionDigits = 8;
// Each action is four bytes, two hexadecimal digits each, so every action takes eight characters
// of the action line.
constexpr size_t kAllActionChars = kActionDigits * MacroKey::kMaxActions; // 2000

// ---- Reading ----

// Lines of the file; an empty line ends it just as the end of the file does.
class LineReader {
public:
    // The buffer has room well beyond the action line, the longest line of the file.
    explicit LineReader(CStdioFileEx& file) : file_(file) { line_.reserve(4 * kAllActionChars); }
    bool Next() { return file_.ReadString(line_) && line_ != u"\n"; }
    std::u16string_view Line() const { return line_; }

private:
    CStdioFileEx& file_;
    std::u16string line_;
};

// The text after the first "="; false when there is no "=" or nothing follows it.
bool ValueOf(std::u16string_view line, std::u16string_view& value) {
    const size_t equals = line.find(u'=');
    // "Name=" gives false, which is how an item with no name ends reading; "Name=a=b" gives "a=b",
    // because only the first "=" splits.
    if (equals == std::u16string_view::npos || equals + 1 == line.size()) {
        return false;
    }
    value = line.substr(equals + 1);
    return true;
}

constexpr bool IsSpace(char16_t c) {
    // Space plus the characters from tab to carriage return, the same set as isspace in the C
    // locale.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A decimal number from the start of `text`: leading white space, an optional sign, digits up
// to the first non-digit; no digits give 0. The magnitude saturates just above the 32-bit
// range, so every field below can clamp it without overflow.
int64_t ParseNumber(std::u16string_view text) {
    // 2^33 lies above both the int32 and uint32 ranges, so clamping later still sees an oversized
    // value as too large, and value * 10 + 9 stays far below int64 overflow. Example: " -12ab"
    // skips the space, takes the sign and gives -12.
    constexpr int64_t kLimit = int64_t{1} << 33;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = std::min(value * 10 + (text[i] - u'0'), kLimit);
    }
    return negative ? -value : value;
}

int32_t ToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Unsigned fields take every value they can be written with; a negative number wraps as the
// signed value it is, so "-1" is the largest value.
uint32_t ToUint32(int64_t value) {
    if (value < 0) {
        // -1 becomes 0xFFFFFFFF; -5000000000 first clamps to INT32_MIN and becomes 0x80000000.
        return static_cast<uint32_t>(ToInt32(value));
    }
    // 5000000000 saturates to 4294967295.
    return static_cast<uint32_t>(std::min<int64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// "stage=%d;stage0Index=%d;stage1Index=%d;stage2Index=%d;": each value lies between an "="
// and the next ";", searched from left to right.
bool FourValues(std::u16string_view line, MacroLocation& location) {
    std::array<int32_t, 4> values{};
    size_t from = 0;
    for (int32_t& value : values) {
        // Each search starts after the previous ";", so labels are never compared.
        // "MacroItemLocation:stage=1;stage0Index=3;stage1Index=7;stage2Index=0;" gives (1, 3, 7,
        // 0), whatever the label's spelling.
        const size_t equals = line.find(u'=', from);
        if (equals == std::u16string_view::npos) {
            return false;
        }
        const size_t semicolon = line.find(u';', equals + 1);
        if (semicolon == std::u16string_view::npos) {
            return false;
        }
        value = ToInt32(ParseNumber(line.substr(equals + 1, semicolon - equals - 1)));
        from = semicolon + 1;
    }
    // On any missing "=" or ";" the function returns earlier and `location` keeps its old value.
    location = {values[0], values[1], values[2], values[3]};
    return true;
}

constexpr uint8_t kNotHex = 0xFF;
// Only ASCII digits and both letter cases map to values; every other entry stays kNotHex.
constexpr std::array<uint8_t, 128> kHexValue = [] {
    std::array<uint8_t, 128> table{};
    table.fill(kNotHex);
    for (uint8_t d = 0; d < 10; ++d) {
        table[u'0' + d] = d;
    }
    for (uint8_t d = 0; d < 6; ++d) {
        table[u'A' + d] = static_cast<uint8_t>(10 + d);
        table[u'a' + d] = static_cast<uint8_t>(10 + d);
    }
    return table;
}();

constexpr uint8_t HexValue(char16_t c) {
    // Characters at 128 or above are never hexadecimal digits.
    return c < kHexValue.size() ? kHexValue[c] : kNotHex;
}

// Two hexadecimal digits, read like a number: from the first, ending at the first
// non-digit, so "4G" is 4 and "G4" is 0.
constexpr uint8_t HexByte(char16_t high, char16_t low) {
    const uint8_t h = HexValue(high);
    if (h == kNotHex) {
        return 0;
    }
    const uint8_t l = HexValue(low);
    return l == kNotHex ? h : static_cast<uint8_t>(h << 4 | l);
}

// `digits` must hold exactly kAllActionChars characters, since p advances eight per action over
// every action of the key without a bound check; ReadMacro checks the length before calling.
void ParseActions(std::u16string_view digits, MacroKey& key) {
    const char16_t* p = digits.data();
    for (MacroAction& action : key.actions) {
        action = MakeAction(HexByte(p[0], p[1]), HexByte(p[2], p[3]), HexByte(p[4], p[5]),
                            HexByte(p[6], p[7]));
        p += kActionDigits;
    }
}

// The five numbers and the actions of a macro item; false ends reading.
bool ReadMacro(LineReader& reader, MacroKey& key) {
    std::array<int64_t, 5> numbers{};
    std::u16string_view value;
    // The five lines are taken by position; only the text after "=" counts.
    for (int64_t& number : numbers) {
        if (!reader.Next() || !ValueOf(reader.Line(), value)) {
            return false;
        }
        number = ParseNumber(value);
    }
    key.MacroKeyIndex = ToUint32(numbers[0]);
    // The narrowing casts keep the low byte, so a loop type of 300 becomes 44.
    key.MacroKeyLoopType = static_cast<uint8_t>(ToUint32(numbers[1]));
    key.MacroKeyLoopNum = static_cast<uint8_t>(ToUint32(numbers[2]));
    // The count is capped at the number of actions the key can hold.
    key.MacroActionNum = std::min<uint32_t>(ToUint32(numbers[3]), MacroKey::kMaxActions);
    key.MacroCommandActionNum = static_cast<uint8_t>(ToUint32(numbers[4]));
    // An action line of any other length ends reading, and the item is dropped.
    if (!reader.Next() || !ValueOf(reader.Line(), value) || value.size() != kAllActionChars) {
        return false;
    }
    ParseActions(value, key);
    return true;
}

// ---- Writing ----

constexpr std::array<char16_t, 512> kHexPairs = [] {
    // Byte b is spelled at 2b and 2b+1 in uppercase, so 0xA7 gives 'A', '7'.
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<char16_t, 512> table{};
    for (size_t b = 0; b < 256; ++b) {
        table[2 * b] = digits[b >> 4];
        table[2 * b + 1] = digits[b & 15];
    }
    return table;
}();

// Builds the file's text in one reused buffer and hands it to the file in large pieces.
class LibraryWriter {
public:
    // Flushing happens only once the buffer reaches kChunk at a line end, so the buffer holds at
    // most a chunk plus one line; the extra 4096 covers the longest line.
    explicit LibraryWriter(CStdioFileEx& file) : file_(file) { text_.reserve(kChunk + 4096); }

    void Text(std::u16string_view text) { text_ += text; }
    void Tabs(int count) { text_.append(static_cast<size_t>(count), u'\t'); }
    void Number(int64_t value) {
        std::array<char, 24> digits{};
        // The longest int64, with its sign, is 20 characters, which fits in the 24.
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        for (const char* c = digits.data(); c != end; ++c) {
            text_.push_back(static_cast<char16_t>(*c));
        }
    }
    void EndLine() {
        text_.push_back(u'\n');
        if (text_.size() >= kChunk) {
            Flush();
        }
    }
    void Location(const MacroLocation& location) {
        Text(u"stage=");
        Number(location.stage);
        Text(u";stage0Index=");
        Number(location.stage0Index);
        Text(u";stage1Index=");
        Number(location.stage1Index);
        Text(u";stage2Index=");
        Number(location.stage2Index);
        Text(u";");
    }
    void Actions(const MacroKey& key) {
        const size_t start = text_.size();
        // The line is sized first and filled in place, eight characters per action.
        text_.resize(start + kAllActionChars);
        char16_t* out = text_.data() + start;
        for (const MacroAction action : key.actions) {
            for (int k = 0; k < 4; ++k) {
                const size_t b = ActionByte(action, k);
                *out++ = kHexPairs[2 * b];
                *out++ = kHexPairs[2 * b + 1];
            }
        }
    }
    bool Flush() {
        // The buffer is emptied whether or not the write succeeded.
        const bool ok = file_.WriteString(text_);
        text_.clear();
        return ok;
    }

private:
    static constexpr size_t kChunk = 32 * 1024;
    CStdioFileEx& file_;
    std::u16string text_;
};

void WriteItem(LibraryWriter& out, const MacroLocation& location, const MacroItem& item) {
    // Only stages 0 to 2 reach here, so a line carries 0, 1 or 2 tabs.
    const int level = location.stage;
    out.Tabs(level);
    out.Text(u"++++++++MacroItemName=");
    out.Text(item.name);
    out.EndLine();
    out.Tabs(level);
    out.Text(u"MacroItemLocation:");
    out.Location(location);
    out.EndLine();
    out.Tabs(level);
    out.Text(u"MacroItemIsFolder=");
    out.Number(item.isFolder);
    out.EndLine();
    out.Tabs(level);
    out.Text(u"MacroItemFolderIsOpen=");
    out.Number(item.isOpen);
    out.EndLine();
    // A folder ends after its four lines, matching the reader, which reads no macro body for a
    // folder.
    if (item.IsFolder()) {
        return;
    }
    // A macro without a key is written as a default MacroKey, so it still has the lines the reader
    // expects.
    static const MacroKey kEmptyMacro;
    const MacroKey& key = item.key ? *item.key : kEmptyMacro;
    const std::array<std::pair<std::u16string_view, uint32_t>, 5> numbers{{
        {u"MacroKeyIndex=", key.MacroKeyIndex},
        {u"MacroKeyLoopType=", key.MacroKeyLoopType},
        {u"MacroKeyLoopNum=", key.MacroKeyLoopNum},
        {u"MacroActionNum=", key.MacroActionNum},
        {u"MacroCommandActionNum=", key.MacroCommandActionNum},
    }};
    for (const auto& [name, value] : numbers) {
        out.Tabs(level);
        out.Text(name);
        out.Number(value);
        out.EndLine();
    }
    out.Tabs(level);
    out.Text(u"AllAction=");
    out.Actions(key);
    out.EndLine();
}

} // namespace

MacroLocation ReadLibraryFile(const std::filesystem::path& path, MacroLibrary& library) {
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Read)) {
        return MacroLocation::None();
    }
    // The library is cleared only once the file has opened, so a missing file leaves it as it was.
    library.ClearLibrary();
    LineReader reader(file);
    std::u16string_view value;
    if (!reader.Next() || reader.Line() != kHeader) {
        return MacroLocation::None();
    }
    if (!reader.Next() || !ValueOf(reader.Line(), value)) {
        return MacroLocation::None();
    }
    // The counter is clamped to the int32 range.
    library.nextMacroKeyIndex = ToInt32(ParseNumber(value));
    MacroLocation selected;
    // The selection is read before any item, so it is returned even when a later item ends
    // reading.
    if (!reader.Next() || !FourValues(reader.Line(), selected)) {
        return MacroLocation::None();
    }
    while (reader.Next()) {
        if (!ValueOf(reader.Line(), value)) {
            break;
        }
        MacroItem item;
        item.name = value;
        MacroLocation location;
        if (!reader.Next() || !FourValues(reader.Line(), location)) {
            break;
        }
        if (!reader.Next() || !ValueOf(reader.Line(), value)) {
            break;
        }
        // Any nonzero flag counts as a folder and is stored as 1; the open flag is kept as read,
        // so 5 is a closed folder for IsOpenFolder.
        const bool folder = ToInt32(ParseNumber(value)) != 0;
        if (!reader.Next() || !ValueOf(reader.Line(), value)) {
            break;
        }
        const int32_t isOpen = ToInt32(ParseNumber(value));
        if (folder) {
            item.isFolder = 1;
            item.isOpen = isOpen;
        } else {
            // The key starts from the item's name, and ReadMacro then replaces its numbers and
            // actions.
            item.key = std::make_unique<MacroKey>(item.name);
            if (!ReadMacro(reader, *item.key)) {
                break;
            }
        }
        // A location the lists cannot hold, or a place the tree cannot have, drops this item
        // alone.
        library.PlaceItem(location, std::move(item));
    }
    return selected;
}

bool WriteLibraryFile(const std::filesystem::path& path, const MacroLibrary& library,
                      const MacroLocation& location) {
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Replace)) {
        return false;
    }
    LibraryWriter out(file);
    out.Text(kHeader);
    out.EndLine();
    out.Text(u"MacroKeyIndex=");
    out.Number(library.nextMacroKeyIndex);
    out.EndLine();
    // The label's spelling does not matter to the reader, because FourValues never compares it.
    out.Text(u"Select Locaton:");
    out.Location(location);
    out.EndLine();
    library.ForEachItem(
        [&out](const MacroLocation& at, const MacroItem& item) { WriteItem(out, at, item); });
    const bool written = out.Flush();
    // Close runs even when Flush failed; the write counts only if both succeed.
    return file.Close() && written;
}

std::filesystem::path MainLibraryPath(const std::filesystem::path& dataDir) {
    return dataDir / "config" / "MacroLibraryFile.mlf";
}

void LoadMainLibrary(const std::filesystem::path& dataDir, MacroLibrary& library) {
    // The returned selection is discarded.
    ReadLibraryFile(MainLibraryPath(dataDir), library);
}

bool SaveMainLibrary(const std::filesystem::path& dataDir, const MacroLibrary& library) {
    // The file records stage=-1;stage0Index=0;stage1Index=0;stage2Index=0;.
    return WriteLibraryFile(MainLibraryPath(dataDir), library, MacroLocation::None());
}

} // namespace zelkor9
