#pragma once

#include "BeatSender.h"

// A desk that is running or not, counting the beats it was posted.
class FakeDesk final : public zrv::BeatSender {
public:
    bool postBeat() override {
        ++lookups;
        if (running)
            ++beatsReceived;
        return running;
    }

    bool running = false;
    int lookups = 0;
    int beatsReceived = 0;
};
