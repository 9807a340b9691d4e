/*
 * Tests CStdioFileEx on real files in a scratch folder: how it splits UTF-16LE bytes into lines,
 * what it writes, that Replace mode publishes the file only on Close, and that failures come back
 * as false. ReadAllLines is the shared reader behind most cases. It reads until ReadString returns
 * false, then checks that the end of file leaves nothing behind.
 */
#include "text/CStdioFileEx.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zelkor9 {
namespace {

using test::TempDir;
using test::Utf16Bytes;

std::vector<std::u16string> ReadAllLines(const std::filesystem::path& path) {
    CStdioFileEx file;
    EXPECT_TRUE(file.Open(path, CStdioFileEx::Mode::Read));
    std::vector<std::u16string> lines;
    std::u16string line;
    while (file.ReadString(line)) {
        lines.push_back(line);
    }
    // After the last successful read `line` still holds that line's text, so this expects the
    // failing ReadString to clear it.
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(file.ReadString(line)) << "end of file stays the end";
    return lines;
}

struct ReadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::u16string> lines;
};

// Each case gives raw bytes and the expected lines. A line's feed is dropped, unless that is all
// the line holds ("a\n\nb" gives "\n"). A \r is kept. The first two bytes count as the mark
// whatever they are. An unpaired last byte is ignored. Example: with EF BB BF 'a', the first pair
// is taken as the mark and BF, 'a' form the unit 0x61BF. Without a mark, "EN\n" loses 'E',0 to the
// mark and reads as "N".
TEST(CStdioFileEx, ReadsLinesByTheFileRules) {
    const ReadCase cases[] = {
        {"two lines", Utf16Bytes(u"[Setting]\n4=OK\n"), {u"[Setting]", u"4=OK"}},
        {"last line without feed", Utf16Bytes(u"a\nbc"), {u"a", u"bc"}},
        {"blank line keeps its feed", Utf16Bytes(u"a\n\nb\n"), {u"a", u"\n", u"b"}},
        {"carriage return stays", Utf16Bytes(u"ab\r\nc\r\n"), {u"ab\r", u"c\r"}},
        {"lone carriage return line", Utf16Bytes(u"\r\n"), {u"\r"}},
        {"empty file", {}, {}},
        {"only the mark", {0xFF, 0xFE}, {}},
        {"single byte", {0x41}, {}},
        {"mark bytes are not checked", {0x00, 0x00, 'x', 0, '\n', 0}, {u"x"}},
        {"no mark loses the first character", Utf16Bytes(u"EN\n", false), {u"N"}},
        {"odd trailing byte ignored", {0xFF, 0xFE, 'a', 0, 'b'}, {u"a"}},
        {"NUL is an ordinary character",
         Utf16Bytes(std::u16string(u"a\0b\n", 4)),
         {std::u16string(u"a\0b", 3)}},
        {"lone surrogates kept as they are", Utf16Bytes(u"\xD800x\xDC00\n"), {u"\xD800x\xDC00"}},
        {"UTF-8 bytes read as code units", {0xEF, 0xBB, 0xBF, 'a'}, {u"\x61BF"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file; WriteBytes truncates it, so no bytes from an earlier case
        // remain.
        test::WriteBytes(dir / "f.txt", c.bytes);
        EXPECT_EQ(ReadAllLines(dir / "f.txt"), c.lines);
    }
}

TEST(CStdioFileEx, ReadsVeryLongLinesWhole) {
    TempDir dir;
    // 5,000,000 units of 2 bytes each; the single '=' makes any reordering of the line's pieces
    // fail the comparison.
    std::u16string longLine(5'000'000, u'x'); // 10 MB on disk
    longLine[123456] = u'=';
    test::WriteUtf16(dir / "long.txt", longLine + u"\nend");
    const auto lines = ReadAllLines(dir / "long.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], u"end");
}

// WriteString adds no feed and converts nothing. The file must be the mark, then each text's units
// in order, and reading it back shows the \r kept.
TEST(CStdioFileEx, WritesMarkThenTextUnchanged) {
    TempDir dir;
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir / "out.txt", CStdioFileEx::Mode::Write));
    EXPECT_TRUE(file.WriteString(u"[Setting]\n"));
    EXPECT_TRUE(file.WriteString(u"0=中文\r\n"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), Utf16Bytes(u"[Setting]\n0=中文\r\n"));
    EXPECT_EQ(ReadAllLines(dir / "out.txt"),
              (std::vector<std::u16string>{u"[Setting]", u"0=中文\r"}));
}

TEST(CStdioFileEx, WriteTruncatesAndNothingWrittenLeavesEmptyFile) {
    TempDir dir;
    test::WriteUtf16(dir / "out.txt", u"old contents\n");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(dir / "out.txt", CStdioFileEx::Mode::Write));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(test::ReadBytes(dir / "out.txt").empty());
}

// In Replace mode the target keeps its old bytes until a successful Close. Destruction without
// Close abandons the new contents.
TEST(CStdioFileEx, ReplacePublishesOnlyOnClose) {
    TempDir dir;
    const auto target = dir / "profile.psf";
    test::WriteUtf16(target, u"old\n");
    {
        CStdioFileEx file;
        ASSERT_TRUE(file.Open(target, CStdioFileEx::Mode::Replace));
        EXPECT_TRUE(file.WriteString(u"new\n"));
        EXPECT_EQ(test::ReadBytes(target), Utf16Bytes(u"old\n")) << "not yet published";
        // Destroyed without Close: the replacement is abandoned.
    }
    EXPECT_EQ(test::ReadBytes(target), Utf16Bytes(u"old\n"));
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(target, CStdioFileEx::Mode::Replace));
    EXPECT_TRUE(file.WriteString(u"new\n"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(test::ReadBytes(target), Utf16Bytes(u"new\n"));
    // One entry means only the target is left, with no leftover file from either attempt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left behind";
}

// A single object is reused throughout. Opening a file while another is open is expected to
// succeed (rw.txt, then rw2.txt).
TEST(CStdioFileEx, FailuresAreReportedNotHidden) {
    TempDir dir;
    CStdioFileEx file;
    std::u16string line;

    EXPECT_FALSE(file.Open(dir / "missing.txt", CStdioFileEx::Mode::Read));
    // With nothing open, ReadString and WriteString both return false.
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_FALSE(file.WriteString(u"x"));

    EXPECT_FALSE(file.Open(dir.path(), CStdioFileEx::Mode::Read)) << "a folder is no file";
    EXPECT_FALSE(file.Open(dir / "no" / "such" / "folder.txt", CStdioFileEx::Mode::Replace));

    // A read-only file cannot be opened for reading, whoever runs the program.
    test::WriteUtf16(dir / "ro.txt", u"a\n");
    ::chmod((dir / "ro.txt").c_str(), 0444);
    EXPECT_FALSE(file.Open(dir / "ro.txt", CStdioFileEx::Mode::Read));

    // A full disk: the write is buffered, so the loss shows at Close at the latest.
    ASSERT_TRUE(file.Open("/dev/full", CStdioFileEx::Mode::Write));
    file.WriteString(std::u16string(100'000, u'x'));
    EXPECT_FALSE(file.Close());

    // Reading with a write handle and writing with a read handle both fail.
    test::WriteUtf16(dir / "rw.txt", u"a\n");
    ASSERT_TRUE(file.Open(dir / "rw.txt", CStdioFileEx::Mode::Read));
    EXPECT_FALSE(file.WriteString(u"x"));
    ASSERT_TRUE(file.Open(dir / "rw2.txt", CStdioFileEx::Mode::Write));
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(file.Close());
}

} // namespace
} // namespace zelkor9
