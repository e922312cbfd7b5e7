#pragma once

#include <array>
#include <cstdint>

namespace zrv {

// The chase programs: a pattern table and a parallel end-marker table, 51 programs
// by 20 steps, steps numbered from 1. Only programs 0..40 are built in.
class ProgramTables {
public:
    static constexpr int kRows = 51;
    static constexpr int kSteps = 20;
    static constexpr int kLastProgram = 40;

    // All cells 0: no program has an end marker until load() has run.
    ProgramTables() = default;

    // Writes the built-in programs; cells after each program's end stay 0.
    void load();

    std::uint8_t ProgramTable(int program, int step) const;
    std::uint8_t ProgramEnd(int program, int step) const;

private:
    using Row = std::array<std::uint8_t, kSteps + 1>; // index 0 unused
    std::array<Row, kRows> patterns_{};
    std::array<Row, kRows> ends_{};
};

} // namespace zrv
