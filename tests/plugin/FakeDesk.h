#pragma once

#include <BeatSender.h>

#include <functional>

// A desk that is running or not, counting the beats it was posted.
class FakeDesk final : public zrv::BeatSender {
public:
    bool postBeat(const std::function<void()>& whenFound) override {
        ++lookups;
        if (!running)
            return false;
        whenFound();
        ++beatsReceived;
        if (onReceived)
            onReceived();
        return true;
    }

    bool running = false;
    std::function<void()> onReceived; // runs as each beat arrives
    int lookups = 0;
    int beatsReceived = 0;
};
