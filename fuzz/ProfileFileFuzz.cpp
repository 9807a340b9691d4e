// Any bytes as a profile file. A file that reads must write, read back and write again to
// the same bytes; one that does not must leave the profile reset and its slot file readable.
// Every macro count stays within the macro's 250 slots.
#include "fuzz/FuzzFiles.h"
#include "model/ProfileFile.h"
#include "text/TextTable.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace zelkor9;

std::vector<char> Bytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return {};
    }
    std::vector<char> bytes(size);
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

const TextTable& Texts() {
    static const TextTable texts = [] {
        TextTable table;
        table.Set(87, u"Profile 3");
        table.Set(20, u"Left");
        return table;
    }();
    return texts;
}

void CheckCounts(const ProfileSettings& record) {
    for (const ButtonAssignment& button : record.Buttons) {
        if (button.Macro.MacroActionNum > MacroKey::kMaxActions) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = fuzz::ScratchDir();
    const auto input = dir / "input.psf";
    const auto slot = dir / "slot.psf";
    fuzz::WriteFile(input, data, size);
    std::filesystem::remove(slot);

    // What the file does not store must survive a read.
    auto before = std::make_unique<ProfileSettings>();
    before->Buttons[3].Macro.MacroKeyLoopType = 4;
    before->Buttons[3].Macro.MacroKeyLoopNum = 77;
    before->Lighting1Speed[10] = 5;
    const ProfileReadContext context{2, Texts(), 0x3395, slot};

    auto record = std::make_unique<ProfileSettings>(*before);
    if (!ReadProfileFile(*record, input, context)) {
        auto reset = std::make_unique<ProfileSettings>(*before);
        ResetProfile(*reset, 2, Texts(), 0x3395);
        if (!(*record == *reset)) {
            std::abort();
        }
        auto fromSlot = std::make_unique<ProfileSettings>(*before);
        if (!ReadProfileFile(*fromSlot, slot, context) ||
            FormatProfileFile(*fromSlot) != FormatProfileFile(*record)) {
            std::abort();
        }
        return 0;
    }
    CheckCounts(*record);
    if (std::filesystem::exists(slot) || record->Buttons[3].Macro.MacroKeyLoopNum != 77) {
        std::abort();
    }

    const auto first = dir / "first.psf";
    const auto second = dir / "second.psf";
    if (!WriteProfileFile(*record, first)) {
        std::abort();
    }
    auto again = std::make_unique<ProfileSettings>(*before);
    if (!ReadProfileFile(*again, first, context) || !(*again == *record)) {
        std::abort();
    }
    if (!WriteProfileFile(*again, second) || Bytes(first) != Bytes(second)) {
        std::abort();
    }
    return 0;
}
