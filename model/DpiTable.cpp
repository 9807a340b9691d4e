/*
 * Looks a sensor model up in a fixed table of rows and expands its row into a DpiTable. The row's
 * DPI runs become step entries in units of 50, and the row's code rule gives the register code for
 * each step. The code list used by the RunList rule is built at compile time from runs of
 * consecutive codes. IsKnownSensor and BuildDpiTables share the one lookup, FindSensor.
 */
#include "model/DpiTable.h"

#include <span>

namespace zelkor9 {
namespace {

// A run of DPI numbers from `first` to `last` inclusive, `step` apart.
struct DpiRun {
    uint16_t first;
    uint16_t last;
    uint16_t step;
};

// How a step gets its code: its own index, its index plus one, or the k3335Codes entry at that
// index.
enum class CodeRule : uint8_t { Index, IndexPlusOne, RunList };

struct SensorRow {
    uint16_t sensorId;
    std::span<const DpiRun> runs;
    CodeRule codes;
    int separateXY;
    int liftOff;
};

constexpr DpiRun k3104[] = {{100, 4000, 100}, {4500, 4500, 1}, {4800, 4800, 1}, {5500, 8000, 500}};
constexpr DpiRun k3212[] = {{200, 2400, 100}, {3000, 4800, 100}};
constexpr DpiRun k3311[] = {{100, 24000, 100}};
constexpr DpiRun k3325[] = {{200, 200, 1}, {200, 12800, 100}};
constexpr DpiRun k3327[] = {{200, 6200, 100}, {6500, 12000, 500}, {12400, 12400, 1}};
constexpr DpiRun k3335[] = {{100, 16000, 100}};
constexpr DpiRun k3360[] = {{100, 12000, 100}, {24000, 24000, 1}};
constexpr DpiRun k3370[] = {{50, 10000, 50}, {10100, 19000, 100}};
constexpr DpiRun k3389[] = {{100, 16000, 100}};
constexpr DpiRun k3395[] = {{50, 26000, 50}};
constexpr DpiRun k3399[] = {{50, 20000, 50}};
constexpr DpiRun k3950[] = {{50, 30000, 50}};

// For example, 0x3212 with IndexPlusOne: its runs give 23 + 19 = 42 steps, coded 1 to 42.
constexpr SensorRow kSensors[] = {
    {0x3104, k3104, CodeRule::Index, 0, 0},        {0x3212, k3212, CodeRule::IndexPlusOne, 0, 0},
    {0x3311, k3311, CodeRule::Index, 0, 0},        {0x3325, k3325, CodeRule::Index, 0, 0},
    {0x3327, k3327, CodeRule::IndexPlusOne, 0, 0}, {0x3335, k3335, CodeRule::RunList, 0, 1},
    {0x3360, k3360, CodeRule::Index, 0, 1},        {0x3370, k3370, CodeRule::Index, 1, 1},
    {0x3389, k3389, CodeRule::Index, 1, 1},        {0x3395, k3395, CodeRule::Index, 1, 1},
    {0x3399, k3399, CodeRule::Index, 1, 1},        {0x3950, k3950, CodeRule::Index, 1, 1},
};

// Register codes of the 0x3335 sensor skip every sixth value or so; listed as runs of
// consecutive codes.
struct CodeRun {
    uint16_t first;
    uint16_t last;
};

// The ten head runs give 36 codes, the 22 runs of five from 44 to 174 give 110, and 176 to 189
// gives 14. Together they fill all 160 slots, one for each step of the 100 to 16000 run.
constexpr std::array<uint16_t, 160> Build3335Codes() {
    constexpr CodeRun kHead[] = {{0, 0},   {2, 2},   {3, 7},   {9, 14},  {16, 20},
                                 {22, 27}, {29, 33}, {35, 35}, {37, 37}, {38, 42}};
    std::array<uint16_t, 160> codes{};
    size_t n = 0;
    auto append = [&](uint16_t first, uint16_t last) {
        for (uint16_t code = first; code <= last; ++code) {
            codes[n++] = code;
        }
    };
    for (const auto& run : kHead) {
        append(run.first, run.last);
    }
    for (uint16_t start = 44; start <= 170; start = static_cast<uint16_t>(start + 6)) {
        append(start, static_cast<uint16_t>(start + 4));
    }
    append(176, 189);
    return codes;
}

constexpr auto k3335Codes = Build3335Codes();
// A change to the runs that shifts the count breaks one of these checks at compile time.
static_assert(k3335Codes[2] == 3 && k3335Codes[159] == 189);

const SensorRow* FindSensor(uint16_t sensorId) {
    for (const auto& row : kSensors) {
        if (row.sensorId == sensorId) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

int DpiTable::Entry(int index) const {
    return index >= 0 && index < count_ ? entries_[static_cast<size_t>(index)] : 0;
}

uint16_t DpiTable::RegisterCode(int index) const {
    return index >= 0 && index < count_ ? codes_[static_cast<size_t>(index)] : 0;
}

bool IsKnownSensor(uint16_t sensorId) {
    return FindSensor(sensorId) != nullptr;
}

bool BuildDpiTables(uint16_t sensorId, DpiTable& table) {
    const SensorRow* row = FindSensor(sensorId);
    if (row == nullptr) {
        return false;
    }
    // The reset comes only after the model is known, so an unknown model leaves the table as it
    // was, and a shorter table keeps no steps of an earlier one.
    table = DpiTable{};
    size_t n = 0;
    for (const auto& run : row->runs) {
        // A single-value run has step 1, so its loop ends after one pass. The count stops at
        // kMaxSteps, which the run 50 to 30000 by 50 fills exactly.
        for (unsigned dpi = run.first; dpi <= run.last && n < DpiTable::kMaxSteps;
             dpi += run.step) {
            // For example, 4000 DPI is stored as 80.
            table.entries_[n++] = static_cast<uint16_t>(dpi / 50);
        }
    }
    table.count_ = static_cast<int>(n);
    for (size_t i = 0; i < n; ++i) {
        switch (row->codes) {
        case CodeRule::Index:
            table.codes_[i] = static_cast<uint16_t>(i);
            break;
        case CodeRule::IndexPlusOne:
            table.codes_[i] = static_cast<uint16_t>(i + 1);
            break;
        case CodeRule::RunList:
            // Only the 0x3335 row uses this rule, and its 160 steps match the 160 codes.
            table.codes_[i] = k3335Codes[i];
            break;
        }
    }
    table.separateXY_ = row->separateXY;
    table.liftOff_ = row->liftOff;
    return true;
}

} // namespace zelkor9
