#include "ProgramTables.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

class ProgramTablesTest : public ::testing::Test {
protected:
    void SetUp() override { tables.load(); }
    int endStep(int program) const {
        int end = 0;
        for (int s = 1; s <= ProgramTables::kSteps; ++s)
            if (tables.ProgramEnd(program, s) == 1) {
                EXPECT_EQ(end, 0) << "second end marker in program " << program;
                end = s;
            }
        return end;
    }
    ProgramTables tables;
};

TEST_F(ProgramTablesTest, EveryBuiltInProgramHasOneEndMarkerAndIsDarkFromThereOn) {
    for (int p = 0; p <= 40; ++p) {
        const int end = endStep(p);
        ASSERT_GE(end, 2) << "program " << p;
        ASSERT_LE(end, 19) << "program " << p;
        for (int s = end; s <= ProgramTables::kSteps; ++s) {
            EXPECT_EQ(tables.ProgramTable(p, s), 0) << "program " << p << " step " << s;
            if (s > end) {
                EXPECT_EQ(tables.ProgramEnd(p, s), 0);
            }
        }
        for (int s = 1; s < end; ++s)
            EXPECT_EQ(tables.ProgramEnd(p, s), 0);
    }
}

TEST_F(ProgramTablesTest, ProgramsAboveFortyAreEmpty) {
    for (int p = 41; p <= 50; ++p)
        for (int s = 1; s <= ProgramTables::kSteps; ++s) {
            EXPECT_EQ(tables.ProgramTable(p, s), 0);
            EXPECT_EQ(tables.ProgramEnd(p, s), 0);
        }
}

// Lengths and the cells that are easiest to get wrong when typing the table.
TEST_F(ProgramTablesTest, LengthsAndTellingCells) {
    struct Case {
        int program, endStep;
        std::vector<int> firstSteps;
    };
    const Case cases[] = {
        {0, 2, {0}},
        {6, 9, {21, 42, 84, 168, 81, 162, 69, 138}},
        {8, 5, {17, 34, 68, 138}}, // 138, not 136
        {10, 9, {24, 0, 36, 0, 66, 0, 129, 0}},
        {13, 6, {24, 60, 126, 255, 0}},
        {27, 17, {255, 0, 254, 0}},
        {28, 10, {8, 16, 8, 32, 4, 64, 2, 128, 1}},
        {29, 19, {8, 0, 16, 0, 8, 0, 32, 0, 4, 0, 64, 0, 2, 0, 128, 0, 1, 0}},
        {30, 9, {129, 194, 228}},
        {40, 17, {3, 0, 224, 0, 15, 0, 248, 0, 31, 0, 240, 0, 7, 0, 192, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endStep(c.program), c.endStep) << "program " << c.program;
        for (std::size_t i = 0; i < c.firstSteps.size(); ++i)
            EXPECT_EQ(tables.ProgramTable(c.program, static_cast<int>(i) + 1), c.firstSteps[i])
                << "program " << c.program << " step " << i + 1;
    }
}

} // namespace
} // namespace zrv
