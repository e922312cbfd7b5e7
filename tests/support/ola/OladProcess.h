#pragma once

#include "ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zrv::test {

// A private olad for one test: its own configuration directory with every plug-in but the
// dummy one off (so nothing reaches the network or probes devices), the dummy output patched
// to universe 1, no web server, RPC on a free loopback port.
// olad refuses to run as root, so under root it runs as nobody.
class OladProcess {
public:
    OladProcess();
    ~OladProcess();
    OladProcess(const OladProcess&) = delete;
    OladProcess& operator=(const OladProcess&) = delete;

    // Both return once olad answers on its port, or it has gone; false then.
    bool start();
    void stop();

    // SIGSTOP and SIGCONT: an olad that holds its port and answers nothing.
    void freeze();
    void thaw();

    bool running() const { return olad_ != nullptr; }
    std::uint16_t rpcPort() const { return port_; }
    // What olad said, for a failing test to show.
    std::string log() const;

private:
    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    int starts_ = 0;
    std::unique_ptr<ChildProcess> olad_;
};

} // namespace zrv::test
