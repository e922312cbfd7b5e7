#pragma once

#include <string_view>

namespace zrv {

// The one line of state a program keeps on a terminal, rewritten in place; nothing at all
// when the stream is no terminal, so logs stay clean. A sentence from reportOnStandardError
// clears it first and stands on a line of its own; the next show() draws the state again
// below it. One thread shows and finishes; each is a single write(2), so a sentence from
// another thread lands between two of them, never inside one.
class StatusLine {
public:
    explicit StatusLine(int fd);
    // Leaves the line standing, as finish().
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool onTerminal() const { return terminal_; }
    // text: one line without a newline, cut to the terminal's width so that it never wraps
    // (a wrapped line could not be rewritten in place).
    void show(std::string_view text);
    // Leaves the line standing and moves below it; a later show() starts a new one.
    void finish();

private:
    const int fd_;
    const bool terminal_;
    bool shown_ = false;
};

} // namespace zrv
