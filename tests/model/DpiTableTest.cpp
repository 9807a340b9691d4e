/*
 * Checks that BuildDpiTables fills a DpiTable for every listed sensor id and leaves it alone for
 * an unknown id. Each case builds the table, then reads it back through StepCount, DpiNumber,
 * Entry, RegisterCode, SeparateXY and LiftOff, comparing the first step, the last step and a few
 * sampled indices. Beyond the samples, the loop checks the table's shape at every step: Entry is
 * the DPI divided by 50, entries never fall, and register codes strictly rise.
 */
#include "model/DpiTable.h"

#include <gtest/gtest.h>

namespace zelkor9 {
namespace {

// Expected table for one sensor id. The sampled register codes show that a code need not equal its
// index: 0x3212 starts at code 1, and 0x3335 ends at code 189 on index 159.
struct SensorCase {
    uint16_t sensor;
    int steps;
    int firstDpi;
    int lastDpi;
    std::vector<std::array<int, 3>> samples; // index, DPI number, register code
    int separateXY;
    int liftOff;
};

TEST(DpiTable, EverySensorModel) {
    const SensorCase cases[] = {
        {0x3104,
         48,
         100,
         8000,
         {{39, 4000, 39}, {40, 4500, 40}, {41, 4800, 41}, {42, 5500, 42}},
         0,
         0},
        {0x3212, 42, 200, 4800, {{0, 200, 1}, {22, 2400, 23}, {23, 3000, 24}}, 0, 0},
        {0x3311, 240, 100, 24000, {{0, 100, 0}, {239, 24000, 239}}, 0, 0},
        {0x3325, 128, 200, 12800, {{0, 200, 0}, {1, 200, 1}, {2, 300, 2}}, 0, 0},
        {0x3327,
         74,
         200,
         12400,
         {{0, 200, 1}, {60, 6200, 61}, {61, 6500, 62}, {72, 12000, 73}},
         0,
         0},
        {0x3335, 160, 100, 16000, {{0, 100, 0}, {1, 200, 2}, {2, 300, 3}, {159, 16000, 189}}, 0, 1},
        {0x3360, 121, 100, 24000, {{119, 12000, 119}, {120, 24000, 120}}, 0, 1},
        {0x3370, 290, 50, 19000, {{199, 10000, 199}, {200, 10100, 200}}, 1, 1},
        {0x3389, 160, 100, 16000, {{99, 10000, 99}}, 1, 1},
        {0x3395, 520, 50, 26000, {{519, 26000, 519}}, 1, 1},
        {0x3399, 400, 50, 20000, {{99, 5000, 99}}, 1, 1},
        {0x3950, 600, 50, 30000, {{599, 30000, 599}}, 1, 1},
    };
    for (const auto& c : cases) {
        // Labels failures with the sensor id, since all cases run inside one test.
        SCOPED_TRACE(c.sensor);
        DpiTable table;
        // ASSERT ends the whole test on a failed build, so later cases do not run against an empty
        // table.
        ASSERT_TRUE(BuildDpiTables(c.sensor, table));
        EXPECT_EQ(table.StepCount(), c.steps);
        EXPECT_EQ(table.DpiNumber(0), c.firstDpi);
        EXPECT_EQ(table.DpiNumber(c.steps - 1), c.lastDpi);
        for (const auto& [index, dpi, code] : c.samples) {
            EXPECT_EQ(table.DpiNumber(index), dpi) << "index " << index;
            // Entry is the DPI in steps of 50: the 4500 DPI step of 0x3104 reads 90, and the 50
            // DPI first step of 0x3370 reads 1.
            EXPECT_EQ(table.Entry(index), dpi / 50);
            EXPECT_EQ(table.RegisterCode(index), code) << "index " << index;
        }
        EXPECT_EQ(table.SeparateXY(), c.separateXY);
        EXPECT_EQ(table.LiftOff(), c.liftOff);
        // Steps never go down; codes strictly rise; nothing is read beyond the table.
        for (int i = 1; i < c.steps; ++i) {
            // Greater-or-equal, because neighbouring steps may share a DPI: 0x3325 has 200 at
            // indices 0 and 1, while their codes 0 and 1 still differ.
            EXPECT_GE(table.Entry(i), table.Entry(i - 1)) << i;
            EXPECT_GT(table.RegisterCode(i), table.RegisterCode(i - 1)) << i;
        }
        // Index StepCount is one past the last step, and -1 is one before the first.
        EXPECT_EQ(table.Entry(c.steps), 0);
        EXPECT_EQ(table.RegisterCode(-1), 0);
    }
}

// The head lists the first 42 codes of 0x3335. They rise by one but skip 1, 8, 15, 21, 28, 34, 36,
// 43 and 49, so the 160 steps end at code 189.
TEST(DpiTable, RunLengthCodesOfThe3335) {
    DpiTable table;
    ASSERT_TRUE(BuildDpiTables(0x3335, table));
    std::vector<int> codes;
    for (int i = 0; i < table.StepCount(); ++i) {
        codes.push_back(table.RegisterCode(i));
    }
    const std::vector<int> head{0,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 16,
                                17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32,
                                33, 35, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 50};
    // Compares only the first 42 codes; codes holds all 160.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), codes.begin()));
    // The five-code runs end with 170 to 174, then 176 to 189 close the table.
    EXPECT_EQ(std::vector<int>(codes.end() - 19, codes.end() - 14),
              (std::vector<int>{170, 171, 172, 173, 174}));
    // codes.end() - 19 is index 141 of 160, so indices 141 to 145 hold 170 to 174, and index 146
    // starts the closing run, leaving 175 unused.
    EXPECT_EQ(codes[146], 176);
}

// A failed build must leave the table untouched: it is empty after the first failure, and still
// the 240-step 0x3311 table after two more.
TEST(DpiTable, UnknownSensorLeavesTheTable) {
    DpiTable table;
    EXPECT_FALSE(BuildDpiTables(0x1234, table));
    EXPECT_EQ(table.StepCount(), 0);
    ASSERT_TRUE(BuildDpiTables(0x3311, table));
    EXPECT_FALSE(BuildDpiTables(0x0000, table));
    EXPECT_FALSE(BuildDpiTables(0xFFFF, table));
    EXPECT_EQ(table.StepCount(), 240);
    EXPECT_EQ(table.DpiNumber(239), 24000);
    EXPECT_EQ(table.SeparateXY(), 0);
    // A smaller table replaces a larger one completely.
    ASSERT_TRUE(BuildDpiTables(0x3104, table));
    // Index 100 lies past the 48 steps of 0x3104 but inside the 240 of 0x3311, so 0 here shows the
    // old entries were cleared.
    EXPECT_EQ(table.Entry(100), 0);
    // IsKnownSensor answers without building a table; 0x3105 is one past the listed 0x3104.
    EXPECT_FALSE(IsKnownSensor(0x3105));
    EXPECT_TRUE(IsKnownSensor(0x3950));
}

} // namespace
} // namespace zelkor9
