/*
 * Test helpers for files: a fresh scratch folder made with mkdtemp and removed on destruction, raw
 * byte reads and writes, and a UTF-16LE encoder whose output WriteUtf16 passes to WriteBytes.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace zelkor9::test {

TempDir::TempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern has to be a writable string
    // ending in those six characters; path_ is taken from it only after that rewrite.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelkor9-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // Owner rights are added back to the top folder first, so remove_all can still delete its
    // entries after a test made that folder read-only. Errors are collected in `error` rather than
    // thrown, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool bom) {
    std::vector<uint8_t> bytes;
    if (bom) {
        bytes = {0xFF, 0xFE};
    }
    for (const char16_t unit : text) {
        // Low byte first: the unit 0x0041 becomes the bytes 0x41 then 0x00.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

void WriteUtf16(const std::filesystem::path& path, std::u16string_view text, bool bom) {
    WriteBytes(path, Utf16Bytes(text, bom));
}

} // namespace zelkor9::test
