#pragma once

#include <array>
#include <cstdint>

namespace zelkor9 {

// The DPI steps of the current sensor model and the register code the mouse expects for
// each. A profile stores DPI levels as indices into this table.
class DpiTable {
public:
    static constexpr int kMaxSteps = 600;

    int StepCount() const { return count_; }
    // DPI value of `index` in units of 50 DPI; 0 outside the table.
    int Entry(int index) const;
    // The DPI number shown for `index`: its entry x 50.
    int DpiNumber(int index) const { return Entry(index) * 50; }
    // The code sent to the mouse for `index`; 0 outside the table.
    uint16_t RegisterCode(int index) const;
    // 1 when the X and Y values of a level may differ.
    int SeparateXY() const { return separateXY_; }
    // 1 when the sensor has a lift-off distance setting.
    int LiftOff() const { return liftOff_; }

private:
    friend bool BuildDpiTables(uint16_t sensorId, DpiTable& table);

    int count_ = 0;
    std::array<uint16_t, kMaxSteps> entries_{};
    std::array<uint16_t, kMaxSteps> codes_{};
    int separateXY_ = 0;
    int liftOff_ = 0;
};

// Fills `table` for the sensor model `sensorId`. Returns false, leaving `table` exactly as
// it was, for a model the program does not know.
bool BuildDpiTables(uint16_t sensorId, DpiTable& table);

// Whether `sensorId` is one of the supported sensor models.
bool IsKnownSensor(uint16_t sensorId);

} // namespace zelkor9
