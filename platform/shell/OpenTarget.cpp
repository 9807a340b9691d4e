/*
 * Decides how a user-given text is opened: as a URI, as an executable program, as a document path,
 * or not at all. Outer spaces are trimmed, and control characters refuse the text; only absolute
 * paths that exist reach the file checks.
 */
#include "platform/shell/OpenTarget.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zelkor9 {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of a URI scheme at the start of `text` (without the ':'), or 0.
size_t SchemeLength(std::string_view text) {
    if (text.empty() || !IsAsciiLetter(text.front())) {
        return 0;
    }
    size_t i = 1;
    while (i < text.size() && IsSchemeChar(text[i])) {
        ++i;
    }
    return i < text.size() && text[i] == ':' ? i : 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i];
        const char lowered = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
        if (lowered != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::string EncodeSpaces(std::string_view text) {
    std::string result;
    for (const char c : text) {
        if (c == ' ') {
            result += "%20";
        } else {
            result.push_back(c);
        }
    }
    return result;
}

} // namespace

OpenTarget ClassifyOpenTarget(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return {};
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return {};
        }
    }
    const size_t scheme = SchemeLength(text);
    // A one-letter scheme such as "C:" is not a URI, and a scheme needs text after its colon, so
    // "mailto:" alone is refused.
    if (scheme >= 2 && scheme + 1 < text.size()) {
        // Only spaces are percent-encoded; other characters pass unchanged.
        return {OpenTarget::Kind::Uri, EncodeSpaces(text)};
    }
    if (StartsWithNoCase(text, "www.") && text.size() > 4) {
        return {OpenTarget::Kind::Uri, "http://" + EncodeSpaces(text)};
    }
    // Relative paths are refused, so no working directory is involved.
    if (text.front() != '/') {
        return {};
    }
    const std::string path(text);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    // A regular file the user may execute is started as a program; directories and other existing
    // paths open as documents.
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) {
        return {OpenTarget::Kind::Program, path};
    }
    return {OpenTarget::Kind::Document, path};
}

} // namespace zelkor9
