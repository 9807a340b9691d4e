#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zelkor9::fuzz {

const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/zelkor9-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return dir;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::abort();
    }
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            std::abort();
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    ::close(fd);
}

} // namespace zelkor9::fuzz
