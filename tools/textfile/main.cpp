// Build step: turns a UTF-8 source text into the program's UTF-16LE text file with a byte
// order mark, through the same text file class that reads it back.
#include "text/CStdioFileEx.h"
#include "text/Utf.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zelkor9-textfile SOURCE.utf8 TARGET\n";
        return 2;
    }
    std::ifstream source(argv[1], std::ios::binary);
    if (!source) {
        std::cerr << "zelkor9-textfile: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << source.rdbuf();
    std::string text = bytes.str();
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    }
    zelkor9::CStdioFileEx target;
    if (!target.Open(argv[2], zelkor9::CStdioFileEx::Mode::Replace) ||
        !target.WriteString(zelkor9::ToUtf16(text)) || !target.Close()) {
        std::cerr << "zelkor9-textfile: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
