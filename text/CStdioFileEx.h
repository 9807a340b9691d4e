#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9 {

// The text file of every file the system keeps: UTF-16LE with a byte order mark, lines
// ended by a single line feed, nothing translated in either direction.
//
// Reading opens the file for reading and writing, so a file that cannot be written (a
// read-only file, a file on a read-only file system) cannot be read either; the other
// installations of the system behave the same and the stored files rely on being writable.
// The first read skips the first two bytes as the byte order mark without looking at them.
//
// Writing either truncates the target in place (`Write`) or, with `Replace`, writes a
// temporary file in the same folder that `Close` renames over the target once every byte
// is on disk; until then, and whenever a write fails, the old file stays as it was.
//
// Failures are reported by return values; the object never throws and never asserts on
// the contents of a file.
class CStdioFileEx {
public:
    enum class Mode { Read, Write, Replace };

    CStdioFileEx() = default;
    ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // Returns false when the file cannot be opened in `mode`; the object stays closed.
    // Opening an open object closes it first; a pending Replace is abandoned, as it is when
    // the object is destroyed without Close.
    bool Open(const std::filesystem::path& path, Mode mode);
    bool IsOpen() const { return fd_ >= 0; }

    // Reads the next line into `line`: every character up to and including the next line
    // feed (or to the end of the file), with that one line feed removed when the line has
    // at least two characters, so a blank line reads as a lone line feed. A carriage
    // return stays part of the line. A trailing odd byte of the file is no character and
    // is ignored. Returns false, with `line` empty, when nothing is left to read or the
    // file is not open for reading.
    bool ReadString(std::u16string& line);

    // Appends `text` as given (the caller supplies the line feed). The first write at
    // offset 0 writes the byte order mark FF FE before it. Returns false once any write
    // has failed or the file is not open for writing.
    bool WriteString(std::u16string_view text);

    // Flushes and closes. For `Replace`, publishes the new file by renaming it over the
    // target; on any failure the target keeps its old contents and the temporary file is
    // removed. Returns false if anything written was lost. Closing a closed object is a
    // successful no-op.
    bool Close();

private:
    bool FillBuffer();
    bool FlushBuffer();
    void Abandon();

    int fd_ = -1;
    Mode mode_ = Mode::Read;
    bool bomHandled_ = false;
    bool failed_ = false;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::vector<uint8_t> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;
};

} // namespace zelkor9
