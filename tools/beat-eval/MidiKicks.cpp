#include "MidiKicks.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace zrv::bench {

namespace {

constexpr int kDrumChannel = 9;

class Reader {
public:
    Reader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), pos_(begin), end_(end) {}

    bool atEnd() const { return pos_ >= end_; }
    std::size_t pos() const { return pos_; }
    bool ok() const { return ok_; }

    std::uint32_t u8() {
        if (pos_ >= end_) {
            ok_ = false;
            return 0;
        }
        return bytes_[pos_++];
    }
    std::uint32_t be(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | u8();
        return v;
    }
    std::uint32_t varLen() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = u8();
            v = (v << 7) | (b & 0x7f);
            if ((b & 0x80) == 0)
                return v;
        }
        ok_ = false;
        return v;
    }
    void skip(std::size_t n) {
        if (n > end_ - pos_) {
            ok_ = false;
            pos_ = end_;
            return;
        }
        pos_ += n;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t pos_;
    std::size_t end_;
    bool ok_ = true;
};

struct Meter {
    std::uint32_t numerator = 4;
    std::uint32_t denominatorPow = 2; // 2: quarters
};

struct TrackEvents {
    std::map<std::uint64_t, std::uint32_t> tempos; // tick -> microseconds per quarter note
    std::map<std::uint64_t, Meter> meters;         // tick -> time signature from there
    std::vector<std::uint64_t> kickTicks;
    std::uint64_t firstNoteTick = UINT64_MAX;
    std::uint64_t lastTick = 0;
};

// Running status, meta and system-exclusive events are handled; only tempo changes, time
// signatures, the first note-on and drum-channel note-ons are kept.
bool readTrack(Reader& r, TrackEvents& out) {
    std::uint64_t tick = 0;
    std::uint32_t status = 0;
    while (!r.atEnd() && r.ok()) {
        tick += r.varLen();
        std::uint32_t b = r.u8();
        if (b == 0xff) {
            const std::uint32_t type = r.u8();
            const std::uint32_t len = r.varLen();
            if (type == 0x51 && len == 3) {
                out.tempos[tick] = r.be(3);
            } else if (type == 0x58 && len == 4) {
                const std::uint32_t numerator = r.u8();
                const std::uint32_t denominatorPow = r.u8();
                r.skip(2);
                if (numerator > 0 && denominatorPow <= 6)
                    out.meters[tick] = {numerator, denominatorPow};
            } else {
                r.skip(len);
            }
            if (type == 0x2f)
                break;
            continue;
        }
        if (b == 0xf0 || b == 0xf7) {
            r.skip(r.varLen());
            continue;
        }
        std::uint32_t data1 = 0;
        if (b & 0x80) {
            status = b;
            data1 = r.u8();
        } else {
            if (status == 0)
                return false;
            data1 = b;
        }
        const std::uint32_t kind = status & 0xf0;
        const bool twoBytes = kind != 0xc0 && kind != 0xd0;
        const std::uint32_t data2 = twoBytes ? r.u8() : 0;
        if (kind == 0x90 && data2 > 0)
            out.firstNoteTick = std::min(out.firstNoteTick, tick);
        if (kind == 0x90 && (status & 0x0f) == kDrumChannel && data2 > 0 &&
            (data1 == 35 || data1 == 36))
            out.kickTicks.push_back(tick);
        out.lastTick = std::max(out.lastTick, tick);
    }
    out.lastTick = std::max(out.lastTick, tick);
    return r.ok();
}

// The beats' ticks with their place in the bar, from tick 0 to lastTick. A time signature
// starts a new bar where it stands; a compound meter (6, 9, 12 over 8) beats in dotted quarters.
std::vector<std::pair<std::uint64_t, int>> beatTicks(const TrackEvents& events,
                                                     std::uint32_t division) {
    std::map<std::uint64_t, Meter> meters = events.meters;
    if (meters.empty() || meters.begin()->first > 0)
        meters[0] = Meter{};
    std::vector<std::pair<std::uint64_t, int>> beats;
    for (auto it = meters.begin(); it != meters.end(); ++it) {
        const auto next = std::next(it);
        const std::uint64_t end = next == meters.end() ? events.lastTick + 1 : next->first;
        const Meter m = it->second;
        const std::uint64_t barTicks =
            (static_cast<std::uint64_t>(m.numerator) * division * 4) >> m.denominatorPow;
        const bool compound = m.denominatorPow == 3 && m.numerator % 3 == 0 && m.numerator > 3;
        const std::uint64_t beatTicks = compound ? division * 3 / 2 : division;
        if (barTicks == 0 || beatTicks == 0)
            continue;
        for (std::uint64_t bar = it->first; bar < end; bar += barTicks) {
            int inBar = 1;
            for (std::uint64_t t = bar; t < bar + barTicks && t < end; t += beatTicks)
                beats.emplace_back(t, inBar++);
        }
    }
    return beats;
}

} // namespace

MidiKicks::Result MidiKicks::read(const std::vector<std::uint8_t>& file, double mergeS) {
    Result result;
    Reader head(file, 0, file.size());
    if (head.be(4) != 0x4d546864) { // "MThd"
        result.error = "not a standard MIDI file (no MThd header)";
        return result;
    }
    const std::uint32_t headLen = head.be(4);
    const std::uint32_t format = head.be(2);
    const std::uint32_t trackCount = head.be(2);
    const std::uint32_t division = head.be(2);
    head.skip(headLen < 6 ? 0 : headLen - 6);
    if (!head.ok() || format > 1 || division == 0) {
        result.error = "unsupported MIDI file (format 2 or a broken header)";
        return result;
    }

    TrackEvents events;
    std::size_t pos = head.pos();
    for (std::uint32_t t = 0; t < trackCount && pos + 8 <= file.size(); ++t) {
        Reader chunk(file, pos, file.size());
        const std::uint32_t id = chunk.be(4);
        const std::uint32_t len = chunk.be(4);
        const std::size_t begin = chunk.pos();
        const std::size_t end = std::min(file.size(), begin + len);
        pos = end;
        if (id != 0x4d54726b) // "MTrk"; other chunks are skipped
            continue;
        Reader track(file, begin, end);
        if (!readTrack(track, events)) {
            result.error = "broken MIDI track " + std::to_string(t + 1);
            return result;
        }
    }

    // Ticks to seconds through the tempo map (or fixed SMPTE frames).
    const bool smpte = (division & 0x8000) != 0;
    const double smpteTickS =
        smpte ? 1.0 / (static_cast<double>(256 - ((division >> 8) & 0xff)) * (division & 0xff))
              : 0.0;
    const auto seconds = [&](std::uint64_t tick) {
        if (smpte)
            return static_cast<double>(tick) * smpteTickS;
        double s = 0.0;
        std::uint64_t at = 0;
        std::uint32_t usPerQuarter = 500'000;
        for (const auto& [changeTick, tempo] : events.tempos) {
            if (changeTick >= tick)
                break;
            s += static_cast<double>(changeTick - at) * usPerQuarter / 1e6 / division;
            at = changeTick;
            usPerQuarter = tempo;
        }
        return s + static_cast<double>(tick - at) * usPerQuarter / 1e6 / division;
    };

    result.firstTempoBpm = events.tempos.empty() ? 120.0 : 60e6 / events.tempos.begin()->second;
    result.lengthS = seconds(events.lastTick);
    if (events.firstNoteTick != UINT64_MAX) {
        result.firstNoteS = seconds(events.firstNoteTick);
        if (!smpte) {
            // The grid starts at the bar the first note falls in (a pick-up counts its own beats).
            std::uint64_t firstBar = 0;
            const auto beats = beatTicks(events, division);
            for (const auto& [tick, inBar] : beats)
                if (inBar == 1 && tick <= events.firstNoteTick)
                    firstBar = tick;
            for (const auto& [tick, inBar] : beats)
                if (tick >= firstBar)
                    result.beats.push_back({seconds(tick), inBar});
        }
    }
    std::sort(events.kickTicks.begin(), events.kickTicks.end());
    for (const std::uint64_t tick : events.kickTicks) {
        const double s = seconds(tick);
        if (result.kicksS.empty() || s - result.kicksS.back() >= mergeS)
            result.kicksS.push_back(s);
    }
    return result;
}

MidiKicks::Result MidiKicks::readFile(const std::string& path, double mergeS) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Result r;
        r.error = "cannot open " + path;
        return r;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    Result r = read(bytes, mergeS);
    if (!r.error.empty())
        r.error = path + ": " + r.error;
    return r;
}

double MidiKicks::gridOffsetS(const Result& song) {
    if (song.beats.empty() || song.kicksS.empty())
        return 0.0;
    std::vector<double> offsets;
    for (const double kick : song.kicksS) {
        const auto after =
            std::lower_bound(song.beats.begin(), song.beats.end(), kick,
                             [](const Result::Beat& b, double t) { return b.s < t; });
        double best = 1e9;
        if (after != song.beats.end())
            best = after->s - kick;
        if (after != song.beats.begin() && kick - std::prev(after)->s < std::abs(best))
            best = std::prev(after)->s - kick;
        offsets.push_back(-best);
    }
    std::sort(offsets.begin(), offsets.end());
    const double median = offsets[offsets.size() / 2];
    const auto near = std::count_if(offsets.begin(), offsets.end(),
                                    [&](double o) { return std::abs(o - median) <= 0.02; });
    const bool agree = 2 * static_cast<std::size_t>(near) > offsets.size();
    return agree && std::abs(median) >= 0.015 ? median : 0.0;
}

} // namespace zrv::bench
