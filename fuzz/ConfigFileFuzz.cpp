// Any bytes as config.ini. A file that reads must write, read back and write again to the
// same bytes; one that does not must change nothing. Whatever it holds, the numbers the
// program takes from it stay usable: a current profile 0 to 4 and a shown list that is an
// arrangement of the five profiles.
#include "fuzz/FuzzFiles.h"
#include "model/Settings.h"
#include "text/TextTable.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = fuzz::ScratchDir();
    const auto input = dir / "config.ini";
    fuzz::WriteFile(input, data, size);

    // Only the configuration is read here: its slot paths come from the input and must not
    // lead the fuzzer to write files anywhere.
    static const TextTable texts;
    static Settings settings(dir / "data/", texts);
    const AppConfig defaults(dir / "data/");
    settings.config = defaults;
    if (!settings.config.ReadConfigFile(input)) {
        if (!(settings.config == defaults)) {
            std::abort();
        }
        return 0;
    }

    const int current = settings.CurrentProfile();
    const ProfileList list = settings.ShownProfiles();
    auto order = list.order;
    std::sort(order.begin(), order.end());
    if (current < 0 || current >= kProfileCount || list.count < 0 || list.count > kProfileCount ||
        order != std::array<int, kProfileCount>{0, 1, 2, 3, 4}) {
        std::abort();
    }
    for (const uint16_t sensor : {settings.config.Sensor(), settings.config.PreST()}) {
        if (ParseSensorText(SensorText(sensor)) != sensor) {
            std::abort();
        }
    }

    const auto first = dir / "first.ini";
    const auto second = dir / "second.ini";
    if (!settings.config.WriteConfigFile(first)) {
        std::abort();
    }
    AppConfig again(dir / "other/");
    if (!again.ReadConfigFile(first) || !(again == settings.config)) {
        std::abort();
    }
    if (!again.WriteConfigFile(second) || Bytes(first) != Bytes(second)) {
        std::abort();
    }
    return 0;
}
