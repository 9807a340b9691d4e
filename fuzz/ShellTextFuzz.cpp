// Text that reaches the desktop services from outside: a button's launch target read from a
// profile file, a filter string, a frame from another start of the program. Each must be
// classified or refused without a crash, and nothing refused may come back as runnable.
#include "platform/instance/UnixSingleInstance.h"
#include "platform/shell/FileDialogRules.h"
#include "platform/shell/OpenTarget.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto message = zelkor9::DecodeInstanceFrame({data, size})) {
        if (zelkor9::DecodeInstanceFrame(zelkor9::EncodeInstanceFrame(*message)) != message) {
            std::abort();
        }
    }

    for (const auto& filter : zelkor9::ParseFileFilter(text)) {
        for (const auto& pattern : filter.patterns) {
            if (pattern.empty()) {
                std::abort();
            }
            static_cast<void>(zelkor9::CaseInsensitiveGlob(pattern));
        }
    }

    // Never ask the file system about arbitrary fuzz paths beyond what the rules allow:
    // only absolute paths are looked up, which is harmless.
    const auto target = zelkor9::ClassifyOpenTarget(text);
    if (target.kind != zelkor9::OpenTarget::Kind::Refused) {
        for (const char c : target.value) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                std::abort(); // a control character would reach a launcher
            }
        }
    }
    return 0;
}
