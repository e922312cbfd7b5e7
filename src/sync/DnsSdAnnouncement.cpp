#include "DnsSdAnnouncement.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <unistd.h>

namespace zrv {

// Avahi runs its own thread; the entry group is made once the client is up.
struct DnsSdAnnouncement::Avahi {
    std::string type;
    std::string name;
    int port = 0;
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    AvahiEntryGroup* group = nullptr;

    ~Avahi() {
        if (poll)
            avahi_threaded_poll_stop(poll);
        if (client)
            avahi_client_free(client); // frees the group too
        if (poll)
            avahi_threaded_poll_free(poll);
    }

    static void onClient(AvahiClient* client, AvahiClientState state, void* context) {
        auto* self = static_cast<Avahi*>(context);
        if (state != AVAHI_CLIENT_S_RUNNING || self->group)
            return;
        self->group = avahi_entry_group_new(client, nullptr, nullptr);
        if (!self->group)
            return;
        avahi_entry_group_add_service(self->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                      AvahiPublishFlags(0), self->name.c_str(), self->type.c_str(),
                                      nullptr, nullptr, std::uint16_t(self->port), nullptr);
        avahi_entry_group_commit(self->group);
    }
};

DnsSdAnnouncement::DnsSdAnnouncement(std::unique_ptr<Avahi> avahi) : avahi_(std::move(avahi)) {}
DnsSdAnnouncement::~DnsSdAnnouncement() = default;

std::unique_ptr<DnsSdAnnouncement> DnsSdAnnouncement::start(const std::string& type, int port,
                                                            const ReportSink& report) {
    auto avahi = std::make_unique<Avahi>();
    avahi->type = type;
    avahi->port = port;
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    avahi->name = std::string("ZRV-1200 on ") + host;
    const std::string byHand = "; point the sender at this machine's TCP port " +
                               std::to_string(port) + " by hand (VirtualDJ: os2lDirectIp).";
    avahi->poll = avahi_threaded_poll_new();
    if (!avahi->poll) {
        report("Cannot announce OS2L over DNS-SD" + byHand);
        return nullptr;
    }
    int error = 0;
    // Only a daemon that runs now: without one there is nothing to announce through.
    avahi->client = avahi_client_new(avahi_threaded_poll_get(avahi->poll), AvahiClientFlags(0),
                                     &Avahi::onClient, avahi.get(), &error);
    if (!avahi->client) {
        report("No Avahi daemon answers, so OS2L is not announced" + byHand);
        return nullptr;
    }
    if (avahi_threaded_poll_start(avahi->poll) < 0) {
        report("Cannot announce OS2L over DNS-SD" + byHand);
        return nullptr;
    }
    return std::unique_ptr<DnsSdAnnouncement>(new DnsSdAnnouncement(std::move(avahi)));
}

} // namespace zrv
