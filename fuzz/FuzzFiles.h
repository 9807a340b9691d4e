#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace zelkor9::fuzz {

// A private folder for the run, in memory where the system offers one, so each input can be
// handed to the file readers as the real file they expect.
const std::filesystem::path& ScratchDir();
void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size);

} // namespace zelkor9::fuzz
