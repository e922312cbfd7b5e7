#pragma once

#include "ClockSource.h"
#include "Os2lClock.h"
#include "PollLoop.h"

#include <ReportSink.h>
#include <UniqueFd.h>

#include <functional>
#include <list>
#include <memory>

namespace zrv {

class DnsSdAnnouncement;

// OS2L's server side: a TCP port that VirtualDJ (or any OS2L sender) connects to, announced
// over DNS-SD as _os2l._tcp where an Avahi daemon answers. Beats come from the latest sender
// to connect; one that sends garbage is dropped, one that goes away is said once.
class Os2lServer final : public ClockSource {
public:
    struct Opened {
        std::unique_ptr<Os2lServer> server;
        std::string error;
    };
    // address: "0.0.0.0" for every interface (VirtualDJ on another PC), "127.0.0.1" for
    // this machine only. port 0: any free port.
    static Opened open(PollLoop& loop, const std::string& address, int port, bool announce,
                       ReportSink report, std::function<void()> changed);
    ~Os2lServer() override;

    int port() const { return port_; }
    const ClockState& state() const override { return clock_.state(); }
    std::optional<double> bpm() const override { return clock_.bpm(); }
    std::string heard() const override;

    // What came so far, for the tests and the status.
    int beats() const { return beats_; }
    int malformed() const { return malformed_; }
    int senders() const { return int(connections_.size()); }

private:
    struct Connection {
        UniqueFd fd;
        std::string peer;
        Os2lFramer framer;
    };

    Os2lServer(PollLoop& loop, ReportSink report, std::function<void()> changed);
    void accept();
    void read(std::list<Connection>::iterator connection);
    void drop(std::list<Connection>::iterator connection, const std::string& why);

    PollLoop& loop_;
    ReportSink report_;
    std::function<void()> changed_;
    UniqueFd listening_;
    int port_ = 0;
    std::list<Connection> connections_;
    Os2lClock clock_;
    std::unique_ptr<DnsSdAnnouncement> announcement_;
    int beats_ = 0;
    int malformed_ = 0;
};

} // namespace zrv
