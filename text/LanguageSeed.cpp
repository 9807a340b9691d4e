/*
 * Fills a user's data folder with the shipped language files and a language setting, and maps a
 * POSIX locale to a language code. SeedLanguageFiles copies each missing file byte for byte with
 * ReadWholeFile and CreateNewFile. CreateNewFile publishes through link, so an existing name is
 * never replaced. The setting file is encoded by CStdioFileEx under a staging name and then linked
 * into place the same way. LanguageCodeForLocale looks the locale's language prefix up in a fixed
 * table, and MessagesLocaleFromEnvironment supplies that locale from the environment.
 */
#include "text/LanguageSeed.h"

#include "text/CStdioFileEx.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zelkor9 {
namespace {

struct LocaleLanguage {
    std::string_view prefix; // ISO 639-1 language of the locale
    std::u16string_view code;
};

// "pt" gives "PO" and "nl" gives "NE", the codes TextTable's file table uses. "zh" gives "CN",
// which that table lacks, so it selects config/Lan.txt.
constexpr std::array<LocaleLanguage, 10> kLocaleLanguages{{
    {"en", u"EN"},
    {"es", u"ES"},
    {"pt", u"PO"},
    {"it", u"IT"},
    {"fr", u"FR"},
    {"de", u"DE"},
    {"pl", u"PL"},
    {"nl", u"NE"},
    {"ar", u"AR"},
    {"zh", u"CN"},
}};

// On read failure this returns false with the bytes read so far. On open failure `bytes` is left
// as it was, because clear only runs after the open succeeds.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bytes.clear();
    char chunk[16384];
    bool ok = true;
    while (true) {
        // EINTR is retried. Any other error stops the loop, and a read of 0 bytes marks the end of
        // the file.
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return ok;
}

// Writes `bytes` to a temporary file and links it to `target` only if `target` does not
// exist, so neither a half-written copy nor an overwritten user file can result.
bool CreateNewFile(const std::filesystem::path& target, const std::vector<char>& bytes) {
    // The temporary file sits in the target's folder, because link cannot cross file systems.
    std::string pattern = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, 0644);
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    // The data is synced before the name is linked, so the target never names bytes not yet on
    // disk.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // errno is only checked when link fails. EEXIST means the target appeared meanwhile; that file
    // is kept and the call still counts as success.
    ok = ok && (::link(pattern.c_str(), target.c_str()) == 0 || errno == EEXIST);
    ::unlink(pattern.c_str());
    return ok;
}

} // namespace

std::u16string LanguageCodeForLocale(std::string_view locale) {
    // For "de_DE.UTF-8" this gives "de". With no separator, npos keeps the whole string, so "C" or
    // "" match no entry and give "EN".
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& entry : kLocaleLanguages) {
        if (language == entry.prefix) {
            return std::u16string(entry.code);
        }
    }
    return u"EN";
}

std::string MessagesLocaleFromEnvironment() {
    // The first non-empty variable wins; an empty one is skipped as if it were unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

bool SeedLanguageFiles(const std::filesystem::path& appDir, const std::filesystem::path& dataDir,
                       std::u16string_view languageCode) {
    const std::filesystem::path source = appDir / "config";
    const std::filesystem::path target = dataDir / "config";
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error) {
        return false;
    }
    bool ok = true;
    std::vector<char> bytes;
    for (const std::string_view name : kLanguageFileNames) {
        const std::filesystem::path destination = target / name;
        // symlink_status counts a dangling symlink as present, so it is left alone rather than
        // followed.
        if (std::filesystem::exists(std::filesystem::symlink_status(destination, error))) {
            continue;
        }
        // A failed file clears `ok` but does not stop the loop, so the remaining files are still
        // copied.
        if (!ReadWholeFile(source / name, bytes) || !CreateNewFile(destination, bytes)) {
            ok = false;
        }
    }
    const std::filesystem::path setting = target / "LanSetting.ini";
    if (!std::filesystem::exists(std::filesystem::symlink_status(setting, error))) {
        // Encoded by the text file class itself, so the seeded file is byte for byte what
        // the program writes everywhere else.
        const std::filesystem::path staging = target / ".LanSetting.ini.new";
        CStdioFileEx file;
        bool written = file.Open(staging, CStdioFileEx::Mode::Replace) &&
                       file.WriteString(u"[ChangeLanguage]\n") &&
                       file.WriteString(u"Language=" + std::u16string(languageCode) + u"\n") &&
                       file.Close();
        if (written) {
            written = ::link(staging.c_str(), setting.c_str()) == 0 || errno == EEXIST;
            ::unlink(staging.c_str());
        }
        // The result is false if any language file failed, even when the setting was written.
        ok = ok && written;
    }
    return ok;
}

} // namespace zelkor9
