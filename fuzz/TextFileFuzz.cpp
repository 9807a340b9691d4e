// Any bytes as a text file: every line must come back, none longer than the file, and the
// reader must stop at the end.
#include "fuzz/FuzzFiles.h"
#include "text/CStdioFileEx.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = zelkor9::fuzz::ScratchDir() / "text.txt";
    zelkor9::fuzz::WriteFile(path, data, size);
    zelkor9::CStdioFileEx file;
    if (!file.Open(path, zelkor9::CStdioFileEx::Mode::Read)) {
        std::abort();
    }
    std::u16string line;
    size_t units = 0;
    while (file.ReadString(line)) {
        units += line.size() + 1;
        if (units > size) { // each line takes at least one code unit more than it keeps
            std::abort();
        }
    }
    return 0;
}
