#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zrv::test {

// A pseudo-terminal for a test: what a program writes to its terminal end (path(), or fd()
// in this process) is read back byte for byte at the other end, nothing translated (raw,
// so "\n" stays "\n"). width: the columns the terminal says it has.
class PseudoTerminal {
public:
    explicit PseudoTerminal(unsigned short width = 80);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return terminal_ >= 0; }
    // The terminal end, for a program's standard error.
    const std::string& path() const { return path_; }
    int fd() const { return terminal_; }

    // Everything written so far, read now without waiting.
    const std::string& read();
    // Reads until the text holds `what` (true) or `timeout` has passed (false): a safety net
    // for what another process writes in its own time, not a measurement.
    bool readUntil(const std::string& what, std::chrono::milliseconds timeout);
    const std::string& text() const { return text_; }
    // The text as a terminal shows it, line by line: "\r" goes back to the line's start,
    // "\033[K" erases from the cursor to the line's end, "\n" goes down a line.
    std::vector<std::string> screenLines() const;

private:
    int controller_ = -1;
    int terminal_ = -1;
    std::string path_;
    std::string text_;
};

} // namespace zrv::test
