#include "PseudoTerminal.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace zrv::test {

PseudoTerminal::PseudoTerminal(unsigned short width) {
    termios raw{};
    ::cfmakeraw(&raw);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = width;
    char name[128] = "";
    if (::openpty(&controller_, &terminal_, name, &raw, &size) != 0) {
        controller_ = terminal_ = -1;
        return;
    }
    path_ = name;
    ::fcntl(controller_, F_SETFL, ::fcntl(controller_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
    if (terminal_ >= 0)
        ::close(terminal_);
    if (controller_ >= 0)
        ::close(controller_);
}

const std::string& PseudoTerminal::read() {
    char buffer[4096];
    ssize_t got = 0;
    while (controller_ >= 0 && (got = ::read(controller_, buffer, sizeof buffer)) > 0)
        text_.append(buffer, static_cast<std::size_t>(got));
    return text_;
}

bool PseudoTerminal::readUntil(const std::string& what, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (read().find(what) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{controller_, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
    return true;
}

std::vector<std::string> PseudoTerminal::screenLines() const {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    const std::string eraseToEnd = "\033[K";
    for (std::size_t at = 0; at < text_.size(); ++at) {
        std::string& line = lines.back();
        if (text_.compare(at, eraseToEnd.size(), eraseToEnd) == 0) {
            line.resize(std::min(line.size(), column));
            at += eraseToEnd.size() - 1;
        } else if (text_[at] == '\r') {
            column = 0;
        } else if (text_[at] == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            if (line.size() <= column)
                line.resize(column + 1, ' ');
            line[column++] = text_[at];
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace zrv::test
