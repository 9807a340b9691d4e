/*
 * Reads and writes UTF-16 little-endian text files line by line through a 64 KiB buffer over a
 * POSIX descriptor. Open chooses the mode. Read opens an existing regular file, and ReadString
 * drops the first two bytes as the byte order mark. Write truncates or creates the file, and
 * WriteString puts U+FEFF before the first text. Replace writes to a unique file beside the
 * target, which Close syncs and renames over it; the destructor, or reopening without Close,
 * deletes that file and leaves the target alone. buffer_, bufferPos_ and bufferEnd_ hold the
 * unread or unwritten bytes, and failed_ stays set once a write has failed.
 */
#include "text/CStdioFileEx.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkor9 {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

// Retries when a signal interrupts open; O_CLOEXEC keeps the descriptor out of child processes.
int OpenFile(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The superuser may open any file for writing, which would make a read-only file
// readable only for root; refuse a file without any write permission bit so every user
// sees the same rule.
bool WritableByMode(int fd) {
    if (::geteuid() != 0) {
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Bytes of the whole code units at `data` up to and including the first line feed (the
// unit 0A 00 at an even offset), or all `size` bytes when there is none.
size_t RunUpToLineFeed(const uint8_t* data, size_t size) {
    size_t from = 0;
    while (from < size) {
        const void* hit = std::memchr(data + from, 0x0A, size - from);
        if (hit == nullptr) {
            break;
        }
        const auto offset = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        // The caller passes an even size, so offset + 1 is in range whenever offset is even. For
        // example, the bytes 41 0A 0A 00 hit 0A at odd offset 1 (unit 0A41), which is skipped; the
        // next hit, 0A 00 at offset 2, returns 4.
        if (offset % 2 == 0 && data[offset + 1] == 0) {
            return offset + 2;
        }
        from = offset + 1;
    }
    return size;
}

// Appends `count` little-endian code units.
void AppendUnits(std::u16string& line, const uint8_t* data, size_t count) {
    const size_t old = line.size();
    line.resize(old + count);
    // The file is little-endian, so on a little-endian host the bytes copy straight into the
    // string; otherwise each pair is put together low byte first.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(line.data() + old, data, 2 * count);
    } else {
        for (size_t i = 0; i < count; ++i) {
            line[old + i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        }
    }
}

// Stores code units little-endian.
void StoreUnits(uint8_t* out, std::u16string_view units) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, units.data(), 2 * units.size());
    } else {
        for (const char16_t unit : units) {
            *out++ = static_cast<uint8_t>(unit & 0xFF);
            *out++ = static_cast<uint8_t>(unit >> 8);
        }
    }
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // write may store fewer bytes than asked, so the loop moves past what was written and
        // retries after EINTR.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

CStdioFileEx::~CStdioFileEx() {
    // A replacement that was never closed explicitly is unfinished work: keep the old file.
    if (fd_ >= 0 && mode_ == Mode::Replace) {
        ::close(fd_);
        fd_ = -1;
        Abandon();
        return;
    }
    Close();
}

bool CStdioFileEx::Open(const std::filesystem::path& path, Mode mode) {
    // Reopening while a replacement is in progress discards it as the destructor does, leaving the
    // target unchanged.
    if (fd_ >= 0 && mode_ == Mode::Replace) {
        ::close(fd_);
        fd_ = -1;
        Abandon();
    }
    Close();
    mode_ = mode;
    bomHandled_ = false;
    failed_ = false;
    bufferPos_ = 0;
    bufferEnd_ = 0;
    target_ = path;
    temporary_.clear();

    switch (mode) {
    case Mode::Read:
        // Read mode opens the file read-write, so a file the user cannot write is refused too;
        // anything that is not a regular file is closed again.
        fd_ = OpenFile(path, O_RDWR);
        if (fd_ >= 0 && (!IsRegularFile(fd_) || !WritableByMode(fd_))) {
            ::close(fd_);
            fd_ = -1;
        }
        break;
    case Mode::Write:
        fd_ = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    case Mode::Replace: {
        // A unique name beside the target, so the rename stays on one file system.
        std::string pattern = path.string() + ".XXXXXX";
        // mkostemp replaces XXXXXX with a unique suffix and creates the file with mode 0600;
        // fchmod then gives it 0644, the mode Write mode uses.
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            temporary_ = pattern;
            ::fchmod(fd_, 0644);
        }
        break;
    }
    }
    if (fd_ < 0) {
        return false;
    }
    // The buffer exists only after a successful open, and Close frees it.
    buffer_.resize(kBufferSize);
    return true;
}

bool CStdioFileEx::FillBuffer() {
    // Keep an unconsumed odd byte at the front so a code unit split across reads joins up.
    const size_t carried = bufferEnd_ - bufferPos_;
    // FillBuffer is only called with fewer than two unread bytes, so at most one byte is carried
    // to the front.
    if (carried > 0 && bufferPos_ > 0) {
        buffer_[0] = buffer_[bufferPos_];
    }
    bufferPos_ = 0;
    bufferEnd_ = carried;
    while (true) {
        const ssize_t got = ::read(fd_, buffer_.data() + bufferEnd_, buffer_.size() - bufferEnd_);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file and errors both return false, and a carried byte stays in the buffer.
        if (got <= 0) {
            return false;
        }
        bufferEnd_ += static_cast<size_t>(got);
        return true;
    }
}

bool CStdioFileEx::ReadString(std::u16string& line) {
    line.clear();
    if (fd_ < 0 || mode_ != Mode::Read) {
        return false;
    }
    if (!bomHandled_) {
        bomHandled_ = true;
        // The two bytes are skipped without checking their value.
        for (int skipped = 0; skipped < 2; ++skipped) {
            if (bufferPos_ == bufferEnd_ && !FillBuffer()) {
                return false;
            }
            ++bufferPos_;
        }
    }
    bool readAny = false;
    while (true) {
        if (bufferEnd_ - bufferPos_ < 2 && !FillBuffer()) {
            break;
        }
        // If a read brought only a single byte, the loop reads again.
        if (bufferEnd_ - bufferPos_ < 2) {
            continue;
        }
        // Take the buffered code units up to and including the first line feed as one run.
        const uint8_t* start = buffer_.data() + bufferPos_;
        // An odd trailing byte is left for the next FillBuffer to join with the following read.
        const size_t available = (bufferEnd_ - bufferPos_) & ~size_t{1};
        const size_t taken = RunUpToLineFeed(start, available);
        AppendUnits(line, start, taken / 2);
        bufferPos_ += taken;
        readAny = true;
        if (line.back() == u'\n') {
            break;
        }
    }
    // Returns false only when the file ends before any code unit of this line.
    if (!readAny) {
        return false;
    }
    if (line.size() >= 2 && line.back() == u'\n') {
        line.pop_back();
    }
    return true;
}

bool CStdioFileEx::FlushBuffer() {
    // After a failed write, later flushes drop their data and keep reporting failure; bufferEnd_
    // resets either way, so the buffer can be filled again.
    if (bufferEnd_ > 0 && !failed_) {
        failed_ = !WriteAll(fd_, buffer_.data(), bufferEnd_);
    }
    bufferEnd_ = 0;
    return !failed_;
}

bool CStdioFileEx::WriteString(std::u16string_view text) {
    if (fd_ < 0 || mode_ == Mode::Read || failed_) {
        return false;
    }
    auto put = [this](std::u16string_view units) {
        while (!units.empty()) {
            // The buffer size is even and each unit takes 2 bytes, so a flush happens only when
            // the buffer is full, after 32768 units or 65536 bytes.
            if (buffer_.size() - bufferEnd_ < 2) {
                FlushBuffer();
            }
            const size_t count = std::min(units.size(), (buffer_.size() - bufferEnd_) / 2);
            StoreUnits(buffer_.data() + bufferEnd_, units.substr(0, count));
            bufferEnd_ += 2 * count;
            units.remove_prefix(count);
        }
    };
    // Only the first WriteString after Open writes U+FEFF, stored little-endian like the text.
    if (!bomHandled_) {
        bomHandled_ = true;
        put(u"\xFEFF");
    }
    put(text);
    // Reports any failed flush from this call or an earlier one.
    return !failed_;
}

void CStdioFileEx::Abandon() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool CStdioFileEx::Close() {
    if (fd_ < 0) {
        return true;
    }
    bool ok = true;
    // Read mode has nothing to flush and ignores errors from close.
    if (mode_ != Mode::Read) {
        ok = FlushBuffer();
    }
    if (mode_ == Mode::Replace && ok) {
        // fsync runs before the rename, so the data are on disk before the target name points at
        // them.
        ok = ::fsync(fd_) == 0;
    }
    if (::close(fd_) != 0 && mode_ != Mode::Read) {
        ok = false;
    }
    fd_ = -1;
    if (mode_ == Mode::Replace) {
        // On any failure the temporary file is unlinked and the target keeps its old content; on
        // success temporary_ is cleared, so Abandon leaves the renamed file alone.
        if (ok && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
            temporary_.clear();
        } else {
            ok = false;
            Abandon();
        }
    }
    buffer_.clear();
    buffer_.shrink_to_fit();
    bufferPos_ = bufferEnd_ = 0;
    return ok;
}

} // namespace zelkor9
