#include "StatusLine.h"

#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zrv {

namespace {

// Where a terminal reports no width (a bare pseudo-terminal), the width of most.
constexpr std::size_t kUsualColumns = 80;

std::size_t columnsOf(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return kUsualColumns;
    return size.ws_col;
}

// The first `columns` characters of UTF-8 text (a port name may hold any), never half of one.
std::string_view firstColumns(std::string_view text, std::size_t columns) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool startsOne = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (startsOne && characters++ == columns)
            return text.substr(0, at);
    }
    return text;
}

} // namespace

StatusLine::StatusLine(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

StatusLine::~StatusLine() {
    finish();
}

void StatusLine::show(std::string_view text) {
    if (!terminal_)
        return;
    // One column short: text in the last column leaves some terminals' cursor on the next row.
    const std::size_t fits = columnsOf(fd_) - 1;
    std::string line = "\r";
    line += firstColumns(text, fits);
    line += "\033[K";
    [[maybe_unused]] const auto written = ::write(fd_, line.data(), line.size());
    shown_ = true;
}

void StatusLine::finish() {
    if (!shown_)
        return;
    [[maybe_unused]] const auto written = ::write(fd_, "\n", 1);
    shown_ = false;
}

} // namespace zrv
