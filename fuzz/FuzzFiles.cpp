/*
 * Creates one scratch folder per process on first use and removes it, with everything in it, when
 * the static holding it is destroyed at exit. Input bytes are written to files there, and any
 * failure to create or write aborts the run.
 */
#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zelkor9::fuzz {

namespace {

// The scratch folder with what a run left in it goes when the process ends.
class Scratch {
public:
    Scratch() {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/zelkor9-fuzz-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

} // namespace

const std::filesystem::path& ScratchDir() {
    static const Scratch scratch;
    return scratch.Dir();
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::abort();
    }
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // A partial write is resumed from where it stopped; a result of zero or an error aborts.
        if (written <= 0) {
            std::abort();
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    ::close(fd);
}

} // namespace zelkor9::fuzz
