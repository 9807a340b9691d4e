#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelkor9::test {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Raw bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Writes `text` as UTF-16LE, with the byte order mark unless `bom` is false. Creates the
// parent folders.
void WriteUtf16(const std::filesystem::path& path, std::u16string_view text, bool bom = true);
// `text` as UTF-16LE bytes with a leading byte order mark.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool bom = true);

} // namespace zelkor9::test
