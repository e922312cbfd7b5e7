/*
 * Holds the built-in chase programs as compact lists and spreads them over the fixed pattern and
 * end-marker tables. load() has to run before the markers mean anything; after that the two
 * readers only index the tables.
 */
#include "ProgramTables.h"

#include <cassert>
#include <initializer_list>

namespace zrv {

namespace {

// The played steps of programs 0..40; each program's end marker follows its last step.
const std::initializer_list<std::initializer_list<std::uint8_t>> kBuiltInPrograms = {
    {0},
    {1, 2, 4, 8, 16, 32, 64, 128},
    {129, 3, 6, 12, 24, 48, 96, 192},
    {193, 131, 7, 14, 28, 56, 112, 224},
    {225, 195, 135, 15, 30, 60, 120, 240},
    {5, 10, 20, 40, 80, 160, 65, 130},
    {21, 42, 84, 168, 81, 162, 69, 138},
    {51, 102, 204, 153},
    {17, 34, 68, 138},
    {24, 36, 66, 129},
    {24, 0, 36, 0, 66, 0, 129, 0},
    {24, 60, 102, 195, 129},
    {24, 60, 126, 255, 231, 195, 129},
    {24, 60, 126, 255, 0},
    {24, 36, 66, 129, 195, 231, 255, 126, 60},
    {255, 126, 60, 24, 36, 66, 129},
    {129, 66, 36, 24, 255, 231, 195},
    {60, 60, 195, 195, 24, 24, 231, 231},
    {255, 255, 0, 0, 255, 0, 255, 0},
    {255, 255, 0, 126, 126, 0, 60, 60},
    {255, 0, 126, 0, 60, 0, 24, 0},
    {165, 102, 153, 66, 165, 90, 129, 36},
    {24, 60, 102, 231, 165, 189, 153, 153},
    {102, 60, 24, 60, 60, 195, 60, 195},
    {255, 231, 159, 129, 129, 159, 231},
    {24, 36, 66, 129, 129, 159, 231, 255},
    {255, 254, 252, 248, 240, 224, 192, 128},
    {255, 0, 254, 0, 252, 0, 248, 0, 240, 0, 224, 0, 192, 0, 128, 0},
    {8, 16, 8, 32, 4, 64, 2, 128, 1},
    {8, 0, 16, 0, 8, 0, 32, 0, 4, 0, 64, 0, 2, 0, 128, 0, 1, 0},
    {129, 194, 228, 248, 248, 252, 254, 255},
    {129, 67, 39, 31, 31, 63, 127, 255},
    {1, 4, 16, 64, 2, 8, 32, 128},
    {1, 0, 4, 0, 16, 0, 64, 0, 2, 0, 8, 0, 32, 0, 128, 0},
    {128, 192, 224, 240, 15, 7, 3, 1},
    {15, 14, 12, 8, 16, 48, 112, 240},
    {143, 78, 44, 24, 24, 52, 114, 241},
    {129, 66, 36, 24, 24, 36, 66, 129},
    {3, 1, 8, 12, 48, 16, 128, 192},
    {3, 224, 15, 248, 31, 240, 7, 192},
    {3, 0, 224, 0, 15, 0, 248, 0, 31, 0, 240, 0, 7, 0, 192, 0},
};

} // namespace

void ProgramTables::load() {
    static_assert(kLastProgram + 1 <= kRows);
    // A program's number is its position in the list, so an entry added or dropped in the middle
    // renumbers all that follow.
    assert(kBuiltInPrograms.size() == kLastProgram + 1);
    // Only the markers are cleared: a second load() writes the same patterns to the same cells,
    // while a leftover marker would end a program early.
    for (auto& row : ends_)
        row.fill(0);
    int program = 0;
    for (const auto& steps : kBuiltInPrograms) {
        int step = 1;
        for (const std::uint8_t pattern : steps)
            patterns_[program][step++] = pattern;
        // The end step must leave room for the forward advance to find it.
        assert(step >= 2 && step <= 19);
        // After the loop step is one past the last pattern. Program 1 fills steps 1..8 and gets
        // its marker at step 9; program 0 has the earliest marker, at step 2, and program 29 with
        // its 18 patterns the latest, at step 19.
        patterns_[program][step] = 0;
        ends_[program][step] = 1;
        ++program;
    }
}

// Rows carry an unused cell 0, so step 0 is inside the array but is still not a valid argument.
std::uint8_t ProgramTables::ProgramTable(int program, int step) const {
    assert(program >= 0 && program < kRows && step >= 1 && step <= kSteps);
    return patterns_[program][step];
}

// Gives 1 only on the cell after a program's last step. Rows 41..50 hold no marker, so a search
// for the end there finds none.
std::uint8_t ProgramTables::ProgramEnd(int program, int step) const {
    assert(program >= 0 && program < kRows && step >= 1 && step <= kSteps);
    return ends_[program][step];
}

} // namespace zrv
