#pragma once

#include "ClockSource.h"
#include "Os2lClock.h"
#include "PollLoop.h"

#include <ReportSink.h>
#include <Scheduler.h>
#include <UniqueFd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>

namespace zrv {

class DnsSdAnnouncement;

// OS2L's server side: a TCP port that VirtualDJ (or any OS2L sender) connects to, announced
// over DNS-SD as _os2l._tcp where an Avahi daemon answers. It listens on the LAN, so anyone may
// connect, and nobody may starve it:
// - The beats come from the driver: of the connections that have sent valid OS2L, the latest to
//   connect. A silent connection, or one that sends garbage, never drives.
// - A sender of garbage (8 malformed messages in a row, 4 KiB of bytes outside any message, or
//   one message over 64 KiB) is disconnected.
// - It holds a bounded number of connections. At the bound, and when out of descriptors, the
//   quietest connection that does not drive is closed for the newcomer; with none to close, the
//   newcomer is turned away (on a spare descriptor kept for that), never left waiting.
// - Once more than a few are open, a connection that does not drive and has sent nothing valid
//   for a while is closed; the driver is never closed for being quiet (a DJ between sets).
// - It speaks once per change of driver, once when the bound is reached, once about garbage and
//   once about running out of descriptors; never per connection.
// Runs on the loop's thread; time (arrivals, the quiet) is read from `clock`, the loop itself
// in the program.
class Os2lServer final : public ClockSource {
public:
    struct Settings {
        // "0.0.0.0" for every interface (VirtualDJ on another PC), "127.0.0.1" for this
        // machine only.
        std::string address = "0.0.0.0";
        int port = 0; // 0: any free port
        bool announce = false;
        // At most this many connections at once (fewer if the descriptor limit is low).
        std::size_t maxSenders = 16;
        // Above this many, the quiet ones that do not drive are closed after quietAfter.
        std::size_t roomy = 4;
        Micros quietAfter = std::chrono::seconds(10);
    };
    struct Opened {
        std::unique_ptr<Os2lServer> server;
        std::string error;
    };
    static Opened open(PollLoop& loop, Scheduler& clock, const Settings& settings,
                       ReportSink report, std::function<void()> changed);
    // On the loop's own time.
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
    std::size_t maxSenders() const { return maxSenders_; }

private:
    struct Connection {
        UniqueFd fd;
        std::string peer;
        Os2lFramer framer;
        MonoTime quietSince{}; // when it connected, or sent its latest valid message
        bool spoke = false;    // it has sent valid OS2L
        int malformedInARow = 0;
        std::size_t noiseBefore = 0; // the framer's noise at its latest valid message
    };
    using Connections = std::list<Connection>;
    enum class Why { Left, Garbage, Quiet };

    Os2lServer(PollLoop& loop, Scheduler& clock, const Settings& settings, ReportSink report,
               std::function<void()> changed);
    void accept();
    bool closeQuietest();
    void turnAway();
    void read(Connections::iterator connection);
    void drop(Connections::iterator connection, Why why);
    Connections::iterator driver();
    void follow(); // after the driver may have changed
    void closeTheQuiet();
    void armQuietCheck();
    void sayOnce(bool& said, const std::string& sentence);
    void say(const std::string& sentence) const;
    void notify() const;

    PollLoop& loop_;
    Scheduler& time_;
    const Settings settings_;
    std::size_t maxSenders_;
    ReportSink report_;
    std::function<void()> changed_;
    UniqueFd listening_;
    UniqueFd spare_; // given up to turn a newcomer away when out of descriptors
    int port_ = 0;
    Connections connections_;
    const Connection* driver_ = nullptr;
    Os2lClock clock_;
    std::unique_ptr<Alarm> quietCheck_;
    std::unique_ptr<Alarm> listenAgain_;
    std::unique_ptr<DnsSdAnnouncement> announcement_;
    int beats_ = 0;
    int malformed_ = 0;
    bool saidFull_ = false, saidGarbage_ = false, saidOutOfDescriptors_ = false;
};

} // namespace zrv
