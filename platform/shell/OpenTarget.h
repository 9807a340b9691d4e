#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor9 {

// What an "open" request names, as both Shell backends read it.
struct OpenTarget {
    enum class Kind : uint8_t {
        Refused,  // nothing to open: empty, control characters, relative or missing path, ...
        Uri,      // `value` is a URI to hand to its default application
        Program,  // `value` is the absolute path of an executable file to run
        Document, // `value` is the absolute path of something else to open in its application
    };
    Kind kind = Kind::Refused;
    std::string value;

    bool operator==(const OpenTarget&) const = default;
};

// Reads `text` (UTF-8) as a desktop "open" would, with these rules:
// - Surrounding spaces are ignored; empty text, or any control character (C0, DEL), is
//   refused.
// - A scheme ("https:", "mailto:", letter then letters, digits, '+', '-', '.', at least two
//   characters, so that a drive letter "C:" is none) followed by something makes a Uri;
//   spaces in it are encoded as "%20".
// - "www." followed by something makes an "http://" Uri.
// - A path starting with '/' that exists: a regular file the user may execute is a
//   Program, anything else a Document. A missing one is refused.
// - Anything else (relative paths, bare words, Windows paths) is refused.
// The file system is asked only for absolute paths.
OpenTarget ClassifyOpenTarget(std::string_view text);

} // namespace zelkor9
