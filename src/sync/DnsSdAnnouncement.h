#pragma once

#include <ReportSink.h>

#include <memory>
#include <string>

namespace zrv {

// A service announced over DNS-SD through the Avahi daemon, for as long as this lives.
// Where no daemon answers, nothing is announced and the user hears once how to connect
// by hand.
class DnsSdAnnouncement {
public:
    static std::unique_ptr<DnsSdAnnouncement> start(const std::string& type, int port,
                                                    const ReportSink& report);
    ~DnsSdAnnouncement();
    DnsSdAnnouncement(const DnsSdAnnouncement&) = delete;
    DnsSdAnnouncement& operator=(const DnsSdAnnouncement&) = delete;

private:
    struct Avahi;
    explicit DnsSdAnnouncement(std::unique_ptr<Avahi> avahi);
    std::unique_ptr<Avahi> avahi_;
};

} // namespace zrv
