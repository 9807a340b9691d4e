// The macro manager loads and saves the whole library at once; a library of thousands of
// long macros must still open and close without a noticeable pause. The floor is what it
// costs merely to read the file's bytes and turn them into text.
#include "macro/MacroLibrary.h"
#include "macro/MacroLibraryFile.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zelkor9::MacroLibrary;
using zelkor9::MacroLocation;

// Widens each ASCII digit of the number into one UTF-16 code unit after the prefix, so
// Name(u"Combo ", 12) gives u"Combo 12".
std::u16string Name(std::u16string_view prefix, int number) {
    std::u16string name(prefix);
    for (const char c : std::to_string(number)) {
        name.push_back(static_cast<char16_t>(c));
    }
    return name;
}

void FillMacro(zelkor9::MacroKey& key, int seed) {
    // Key presses and releases with recorded delays, the shape of a real recording.
    for (int i = 0; i < zelkor9::MacroKey::kMaxActions; ++i) {
        // Actions come in threes on one key code: for seed 0, i = 0 to 2 use 0x41, i = 3 to 5 use
        // 0x42, and the code wraps back after 26 steps.
        const auto vk = static_cast<uint8_t>(0x41 + (seed + i / 3) % 26);
        // In each three, the first two actions differ only in the 0x00 or 0x80 flag, and the third
        // is a delay from 10 to 999. For seed 1 and i = 2 the delay is 10 + 9 % 990 = 19.
        key.actions[static_cast<size_t>(i)] =
            i % 3 == 2 ? zelkor9::MakeDelay(static_cast<uint32_t>(10 + (seed * 7 + i) % 990))
                       : zelkor9::MakeAction(vk, i % 3 == 1 ? 0x80 : 0x00, 0, 0);
    }
    // Every slot was filled, so the count is the maximum.
    key.MacroActionNum = zelkor9::MacroKey::kMaxActions;
    key.MacroCommandActionNum = 125;
}

// 2,000 macros of 250 actions: 20 folders, each with 20 macros and 4 sub-folders of 20.
MacroLibrary BuildLibrary() {
    MacroLibrary library;
    int made = 0;
    // 20 folders, each holding 20 macros plus 4 sub-folders of 20, give 20 × (20 + 80) = 2,000
    // macros. The counter made numbers them 0 to 1999 and also serves as each one's seed.
    for (int f = 0; f < 20; ++f) {
        const MacroLocation folder = library.AddFolder(Name(u"Game folder ", f), 0);
        for (int m = 0; m < 20; ++m) {
            const MacroLocation at = library.AddMacro(Name(u"Combo ", made), 1, folder.stage0Index);
            // ItemAt is dereferenced at once, so AddMacro must return a location that exists. The
            // macro sits at depth 1 under the folder's stage-0 index.
            FillMacro(*library.ItemAt(at)->key, made++);
        }
        for (int s = 0; s < 4; ++s) {
            const MacroLocation sub = library.AddFolder(Name(u"Set ", s), 1, folder.stage0Index);
            for (int m = 0; m < 20; ++m) {
                // Sub-folder macros sit at depth 2 and need both the stage-0 and the stage-1 index
                // of their sub-folder.
                const MacroLocation at =
                    library.AddMacro(Name(u"Skill ", made), 2, sub.stage0Index, sub.stage1Index);
                FillMacro(*library.ItemAt(at)->key, made++);
            }
        }
    }
    return library;
}

class BenchFiles {
public:
    // Builds the library once and writes it into a new temporary folder. Any failure aborts the
    // program, because no benchmark can run without the file.
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zelkor9-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir_ = pattern;
        library_ = BuildLibrary();
        if (!zelkor9::WriteLibraryFile(File(), library_, MacroLocation::None())) {
            std::abort();
        }
        // The written file's size is the byte count each benchmark reports per iteration, the save
        // included.
        size_ = static_cast<int64_t>(std::filesystem::file_size(File()));
    }
    ~BenchFiles() {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    std::filesystem::path File() const { return dir_ / "MacroLibraryFile.mlf"; }
    // Saves go to a separate file, so the file that the load benchmarks read is never overwritten.
    std::filesystem::path SaveFile() const { return dir_ / "Saved.mlf"; }
    const MacroLibrary& Library() const { return library_; }
    int64_t Size() const { return size_; }

private:
    std::filesystem::path dir_;
    MacroLibrary library_;
    int64_t size_ = 0;
};

BenchFiles& Files() {
    // As a function-local static, it is built by the first benchmark that runs, before that
    // benchmark's timed loop, and its folder is removed at program exit.
    static BenchFiles files;
    return files;
}

void BM_LoadLibrary(benchmark::State& state) {
    auto& files = Files();
    MacroLibrary library;
    for (auto _ : state) {
        // Each pass reads into the same object. The result is checked once, after the loop,
        // against the library that was written.
        zelkor9::ReadLibraryFile(files.File(), library);
        benchmark::DoNotOptimize(library.nextMacroKeyIndex);
    }
    if (!(library == files.Library())) {
        state.SkipWithError("the library read back differs");
    }
    // Iterations × file size lets the library report throughput in bytes per second.
    state.SetBytesProcessed(state.iterations() * files.Size());
}
// Real time is measured, so time spent waiting on the file counts.
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveLibrary(benchmark::State& state) {
    auto& files = Files();
    for (auto _ : state) {
        if (!zelkor9::WriteLibraryFile(files.SaveFile(), files.Library(), MacroLocation::None())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * files.Size());
}
BENCHMARK(BM_SaveLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the bytes and converting them to UTF-8, nothing else: the least any load costs.
void BM_FloorReadAndConvert(benchmark::State& state) {
    auto& files = Files();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.resize(static_cast<size_t>(files.Size()));
        const int fd = ::open(files.File().c_str(), O_RDONLY | O_CLOEXEC);
        size_t got = 0;
        // Reading loops because read may return fewer bytes than asked; it stops at end of file or
        // on an error.
        while (fd >= 0 && got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        // The first two bytes are skipped and the rest are taken as UTF-16 code units in machine
        // byte order, so a 1,000,002-byte file gives 500,000 units.
        std::u16string text((got - 2) / 2, u'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
        const std::string utf8 = zelkor9::ToUtf8(text);
        benchmark::DoNotOptimize(utf8.data());
    }
    state.SetBytesProcessed(state.iterations() * files.Size());
}
BENCHMARK(BM_FloorReadAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
