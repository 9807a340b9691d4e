/*
 * Toolkit-free helpers for file dialogs: they split a filter text into named pattern lists, make
 * glob patterns match either case, and add to, check or sanitise the file names a dialog proposes
 * or returns. All work on plain strings and paths; only ResolveOpenedFile touches the file system.
 */
#include "platform/shell/FileDialogRules.h"

#include <system_error>

namespace zelkor9 {

namespace {

// Strips only spaces, not tabs or other whitespace.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The next '|'-ended part of `rest`, consumed; the last part needs no '|'.
std::string_view NextPart(std::string_view& rest) {
    // Example: rest "a|b" gives "a" and leaves "b"; the next call gives "b" and leaves rest empty,
    // which ends the loop in ParseFileFilter.
    const size_t bar = rest.find('|');
    const std::string_view part = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    return part;
}

bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    // Errors such as a permission failure count as not existing, without throwing.
    return std::filesystem::exists(path, error);
}

bool HasDot(const std::filesystem::path& path) {
    return path.filename().string().find('.') != std::string::npos;
}

} // namespace

// Example: "Songs|*.psf; *.PSF|All|*||" gives Songs with "*.psf" and "*.PSF", then All with "*";
// the remaining "|" yields an empty name and stops the loop.
std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<FileFilter> filters;
    std::string_view rest = filter;
    while (!rest.empty()) {
        const std::string_view name = NextPart(rest);
        if (name.empty()) {
            break;
        }
        FileFilter entry{std::string(name), {}};
        std::string_view patterns = NextPart(rest);
        while (!patterns.empty()) {
            const size_t semicolon = patterns.find(';');
            const std::string_view pattern = Trim(patterns.substr(0, semicolon));
            if (!pattern.empty()) {
                entry.patterns.emplace_back(pattern);
            }
            patterns = semicolon == std::string_view::npos ? std::string_view{}
                                                           : patterns.substr(semicolon + 1);
        }
        if (entry.patterns.empty()) {
            break;
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

std::string CaseInsensitiveGlob(std::string_view pattern) {
    std::string result;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // A backslash escape is copied together with its next character, so "\a" stays literal; a
        // lone trailing backslash is copied as a plain character.
        if (c == '\\' && i + 1 < pattern.size()) {
            result.push_back(c);
            result.push_back(pattern[++i]);
            continue;
        }
        if (c == '[') {
            // A bracket expression is copied whole: "[!" or "[^" negates, and a ']' first in
            // the set is one of its members. Without a closing ']' the '[' is a plain one.
            size_t end = i + 1;
            if (end < pattern.size() && (pattern[end] == '!' || pattern[end] == '^')) {
                ++end;
            }
            if (end < pattern.size() && pattern[end] == ']') {
                ++end;
            }
            end = pattern.find(']', end);
            if (end != std::string_view::npos) {
                result.append(pattern.substr(i, end - i + 1));
                i = end;
                continue;
            }
        }
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (!lower && !upper) {
            result.push_back(c);
            continue;
        }
        // Example: 'p' becomes "[pP]", and 'P' becomes "[pP]" too, lower case always first.
        const char other = static_cast<char>(lower ? c - 'a' + 'A' : c - 'A' + 'a');
        result.push_back('[');
        result.push_back(lower ? c : other);
        result.push_back(lower ? other : c);
        result.push_back(']');
    }
    return result;
}

std::string_view BareExtension(std::string_view extension) {
    while (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    return extension;
}

std::filesystem::path WithDefaultExtension(const std::filesystem::path& chosen,
                                           std::string_view extension) {
    const std::string_view bare = BareExtension(extension);
    // An empty file name, as for a path ending in '/', is returned as it is.
    if (bare.empty() || chosen.filename().empty() || HasDot(chosen)) {
        return chosen;
    }
    std::filesystem::path result = chosen;
    // Appending with += adds to the file name itself, with no separator in between.
    result += ".";
    result += std::string(bare);
    return result;
}

std::filesystem::path ResolveOpenedFile(const std::filesystem::path& chosen,
                                        std::string_view extension) {
    if (Exists(chosen)) {
        return chosen;
    }
    const std::filesystem::path extended = WithDefaultExtension(chosen, extension);
    // The comparison skips a second lookup when no extension was added.
    return extended != chosen && Exists(extended) ? extended : chosen;
}

std::string SafeFileName(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        // Bytes from 0x80 up are left alone, so multibyte UTF-8 characters survive.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '_';
        }
    }
    return result;
}

} // namespace zelkor9
