// The plug-in's player commands, looked up and sent as the panel does, reach vishost.
#include "MprisPlayerCommands.h"
#include "MprisServiceFixture.h"

#include <cstdint>
#include <vector>

namespace zrv::test {
namespace {

TEST_F(MprisServiceFixture, ThePanelsCommandsReachVishostsTransport) {
    MprisPlayerCommands commands(caller);
    EXPECT_EQ(commands.FindPlayerWindow(), MprisService::kServiceName);

    struct Case {
        std::uint16_t id;
        QStringList calls;
    };
    const std::vector<Case> cases = {
        {kCommandPrevious, {"previous"}},    {kCommandPlay, {"play"}},
        {kCommandPause, {"pause"}},          {kCommandStop, {"stop"}},
        {kCommandNext, {"next"}},            {kCommandVolumeUp, {"volume 0.55"}},
        {kCommandVolumeDown, {"volume 0.45"}}, {kCommandForward, {"seek 5000000"}},
        {kCommandRewind, {"seek -5000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        transport.set(MediaTransport::Status::Playing, 20'000'000, 0.5);
        transport.clearCalls();
        commands.SendPlayerCommand(c.id);
        EXPECT_EQ(transport.calls(), c.calls);
    }
}

} // namespace
} // namespace zrv::test
