#pragma once

#include "OutputPort.h"
#include "VirtualClock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zrv::test {

// Stands in for the light hardware: remembers every port write, with the virtual time it
// happened at when given a clock.
class RecordingPort final : public OutputPort {
public:
    struct Write {
        std::int64_t atUs;
        std::uint16_t port;
        std::uint8_t value;
    };
    RecordingPort() = default;
    explicit RecordingPort(const VirtualClock& clock) : clock_(&clock) {}

    void PortOut(std::uint16_t port, std::uint8_t value) override {
        writes.push_back({clock_ ? clock_->elapsed().count() : 0, port, value});
    }

    std::vector<std::uint8_t> values() const {
        std::vector<std::uint8_t> v;
        for (const auto& w : writes)
            v.push_back(w.value);
        return v;
    }
    std::vector<std::int64_t> timesMs() const {
        std::vector<std::int64_t> t;
        for (const auto& w : writes)
            t.push_back(w.atUs / 1000);
        return t;
    }
    // Whether every write so far went to the given port.
    bool onlyTo(std::uint16_t port) const {
        return std::all_of(writes.begin(), writes.end(),
                           [port](const Write& w) { return w.port == port; });
    }

    std::vector<Write> writes;

private:
    const VirtualClock* clock_ = nullptr;
};

} // namespace zrv::test
