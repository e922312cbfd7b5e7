#include "PlayedSamples.h"

#include <algorithm>
#include <chrono>

namespace zrv {

std::size_t PlayedSamples::Chunk::heardBy(MonoTime then) const {
    if (then >= lastHeardAt)
        return samples.size();
    // Sample i is heard (size - 1 - i) sample periods before the last one.
    const auto early = std::chrono::duration_cast<Micros>(lastHeardAt - then).count();
    const auto notYet = (early * sampleRate + 999'999) / 1'000'000;
    return static_cast<std::size_t>(
        std::max<std::int64_t>(0, std::ssize(samples) - static_cast<std::int64_t>(notYet)));
}

void PlayedSamples::add(std::span<const float> mono, int sampleRate, MonoTime lastHeardAt) {
    if (!listening_ || mono.empty())
        return;
    const std::lock_guard lock(mutex_);
    idle_ = false;
    chunks_.push_back({{mono.begin(), mono.end()}, sampleRate, lastHeardAt});
    keptFrames_ += mono.size();
    const auto most = static_cast<std::size_t>(kMostKeptSeconds * sampleRate);
    while (keptFrames_ > most && chunks_.size() > 1) {
        keptFrames_ -= chunks_.front().samples.size();
        chunks_.pop_front();
    }
}

bool PlayedSamples::idle() {
    const std::lock_guard lock(mutex_);
    return idle_;
}

void PlayedSamples::dropUnheard(MonoTime now) {
    const std::lock_guard lock(mutex_);
    idle_ = true;
    while (!chunks_.empty()) {
        Chunk& last = chunks_.back();
        const std::size_t heard = std::max(last.heardBy(now), last.taken);
        keptFrames_ -= last.samples.size() - heard;
        last.samples.resize(heard);
        if (!last.samples.empty())
            break;
        chunks_.pop_back();
    }
    // Those left are all heard by now.
    for (Chunk& chunk : chunks_)
        chunk.lastHeardAt = std::min(chunk.lastHeardAt, now);
}

PlayedSamples::Taken PlayedSamples::takeHeard(MonoTime now, std::vector<float>& out) {
    const std::lock_guard lock(mutex_);
    Taken taken;
    while (!chunks_.empty()) {
        Chunk& chunk = chunks_.front();
        if (taken.frames > 0 && chunk.sampleRate != taken.sampleRate)
            break;
        const std::size_t heard = chunk.heardBy(now);
        if (heard > chunk.taken) {
            taken.sampleRate = chunk.sampleRate;
            out.insert(out.end(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(chunk.taken),
                       chunk.samples.begin() + static_cast<std::ptrdiff_t>(heard));
            taken.frames += heard - chunk.taken;
            chunk.taken = heard;
        }
        if (chunk.taken < chunk.samples.size())
            break;
        keptFrames_ -= chunk.samples.size();
        chunks_.pop_front();
    }
    return taken;
}

} // namespace zrv
