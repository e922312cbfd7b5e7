#include "SndFileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

SndFileStream::OpenResult SndFileStream::open(const std::string& path) {
    // Opening the descriptor ourselves tells a missing or unreadable file apart from
    // one whose format libsndfile does not know.
    // Non-blocking, so a FIFO or a device named as a track cannot hold the player (and a
    // quit) in open() until someone writes to it; only regular files are read anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {nullptr, "Cannot play " + path + ": " + std::strerror(errno) + "."};
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {nullptr, "Cannot play " + path + ": it is not a regular file."};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SF_INFO format{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &format, SF_TRUE);
    if (!file) {
        // sf_open_fd closes fd itself on failure.
        // The library's own sentence ends in a full stop; ours closes after the bracket.
        std::string why = sf_strerror(nullptr);
        if (why.ends_with('.'))
            why.pop_back();
        return {nullptr, "Cannot play " + path + ": not a sound format this program can read (" +
                             why + ")."};
    }
    if (format.channels < 1 || format.samplerate < 1) {
        sf_close(file);
        return {nullptr, "Cannot play " + path + ": it holds no audio."};
    }
    // Integer formats scale to -1..1 for float reads by default; keep it explicit.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return {std::unique_ptr<SndFileStream>(
                new SndFileStream(file, format.samplerate, format.channels, format.frames)),
            {}};
}

SndFileStream::SndFileStream(sf_private_tag* file, int sampleRate, int channels,
                             std::int64_t frames)
    : file_(file), sampleRate_(sampleRate), channels_(channels), frames_(frames) {}

SndFileStream::~SndFileStream() {
    sf_close(file_);
}

std::size_t SndFileStream::read(std::span<float> interleaved) {
    const auto wanted =
        static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels_));
    const sf_count_t got = sf_readf_float(file_, interleaved.data(), wanted);
    const auto frames = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
    position_ += static_cast<std::int64_t>(frames);
    return frames;
}

void SndFileStream::seek(std::int64_t frame) {
    const std::int64_t target = std::clamp<std::int64_t>(frame, 0, frames_);
    const sf_count_t at = sf_seek(file_, target, SEEK_SET);
    if (at >= 0)
        position_ = at;
}

} // namespace zrv
