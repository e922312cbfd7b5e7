#pragma once

#include <MonotonicTime.h>

#include <string>
#include <vector>

namespace zrv::test {

// zrvsync's run (runSync, OS2L on loopback) in a child process with a descriptor limit,
// posting to a desk endpoint of this process: `idle` connections that send nothing are made
// first, then one sender plays `beats` beats, one every `period`. What the desk got, and
// what the run cost.
struct Os2lFlood {
    int descriptorLimit = 64;
    int idle = 200;
    int beats = 8;
    Millis period{200};

    struct Figures {
        bool ran = false; // the run started and said its port
        bool senderConnected = false;
        int posts = 0;       // beats that reached the desk
        double cpuShare = 0; // of one core, from the flood to the end
        std::vector<std::string> said;
        int exitStatus = -1;
    };
    // Needs XDG_RUNTIME_DIR set to a private directory (RuntimeDir).
    Figures run() const;
};

} // namespace zrv::test
