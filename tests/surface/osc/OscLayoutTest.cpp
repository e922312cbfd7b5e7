// The Open Stage Control layout shipped in docs/examples: every widget that sends sends what
// the desk takes, and every widget that shows something shows an address the desk sends.
#include "OscControls.h"
#include "OscFeedback.h"

#include "Desk.h"
#include "RecordingPort.h"
#include "VirtualClock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace zrv {
namespace {

using nlohmann::json;

void collect(const json& widget, std::vector<json>& out) {
    out.push_back(widget);
    for (const char* children : {"widgets", "tabs"})
        if (widget.contains(children))
            for (const json& child : widget[children])
                collect(child, out);
}

TEST(OscLayoutTest, EveryWidgetSpeaksTheDesksAddresses) {
    std::ifstream in(ZRV_OSC_LAYOUT);
    ASSERT_TRUE(in) << ZRV_OSC_LAYOUT;
    const json session = json::parse(in);
    EXPECT_EQ(session.at("type"), "session");
    std::vector<json> widgets;
    collect(session.at("content"), widgets);

    VirtualClock clock;
    test::RecordingPort port{clock};
    Desk desk{port, clock, clock, 1};
    std::set<std::string> shown;
    for (const OscMessage& m : OscFeedback(desk.panel()).fullState())
        shown.insert(m.address);

    const auto takes = [](const std::string& address, double value) {
        return interpretOscMessage({address, {value}}).kind;
    };
    std::set<std::string> sent, ids;
    for (const json& w : widgets) {
        const std::string type = w.at("type");
        EXPECT_TRUE(ids.insert(w.at("id")).second) << "two widgets named " << w.at("id");
        if (type == "root" || type == "panel")
            continue;
        const std::string address = w.at("address");
        SCOPED_TRACE(address);
        if (type == "led" || type == "text") {
            EXPECT_TRUE(shown.count(address));
        } else if (type == "button") {
            EXPECT_EQ(takes(address, w.at("on")), OscRequest::Kind::Command);
            EXPECT_NE(takes(address, w.at("off")), OscRequest::Kind::Refused);
            sent.insert(address);
        } else if (type == "fader") {
            EXPECT_EQ(w.at("decimals"), 0); // the desk takes whole numbers
            EXPECT_EQ(takes(address, w.at("range").at("min")), OscRequest::Kind::Command);
            EXPECT_EQ(takes(address, w.at("range").at("max")), OscRequest::Kind::Command);
            EXPECT_TRUE(shown.count(address)); // the fader follows the desk
            sent.insert(address);
        } else if (type == "switch") {
            for (const auto& [label, value] : w.at("values").items())
                EXPECT_EQ(takes(address, value), OscRequest::Kind::Command) << label;
            EXPECT_TRUE(shown.count(address));
            sent.insert(address);
        } else {
            ADD_FAILURE() << "a widget of type " << type << " nobody has checked";
        }
    }
    // Every button of the panel is there, but the keypad's, whose work the faders do.
    for (const ClickControl& c : clickControls()) {
        const std::string alias = c.alias;
        if (alias.size() == 1 || alias.rfind("keypad-", 0) == 0)
            continue;
        EXPECT_TRUE(sent.count("/zrv/" + alias)) << alias;
    }
    EXPECT_TRUE(sent.count("/zrv/flash"));
    EXPECT_TRUE(sent.count("/zrv/follow"));
}

} // namespace
} // namespace zrv
