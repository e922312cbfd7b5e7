#include "RemoteRoutes.h"

#include <strings.h>

namespace zrv {

namespace {

// A part of outside input quoted in a sentence: short, and printable only.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMax = 40;
    std::string out = "\"";
    for (char c : text.substr(0, kMax))
        out += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > kMax)
        out += "...";
    return out + "\"";
}

} // namespace

RemoteRoute RemoteRoute::of(std::string_view path) {
    using Kind = RemoteRoute::Kind;
    if (path == "/")
        return {Kind::Page, {}};
    if (path == "/ws")
        return {Kind::Socket, {}};
    if (path == "/favicon.ico")
        return {Kind::Icon, {}};
    if (path.find("..") != path.npos)
        return {Kind::Refused, "its path " + quoted(path) + " climbs out with \"..\""};
    if (path.find('%') != path.npos)
        return {Kind::Refused, "its path " + quoted(path) + " is encoded"};
    return {Kind::Refused, "the remote has no page " + quoted(path)};
}

std::string originProblem(std::string_view origin, std::string_view host) {
    if (origin.empty())
        return "the WebSocket came without an Origin, from no browser page";
    if (host.empty())
        return "the WebSocket came without a Host";
    constexpr std::string_view kScheme = "http://";
    if (origin.size() != kScheme.size() + host.size() ||
        ::strncasecmp(origin.data(), kScheme.data(), kScheme.size()) != 0 ||
        ::strncasecmp(origin.data() + kScheme.size(), host.data(), host.size()) != 0)
        return "the WebSocket came from the page of another site, " + quoted(origin);
    return {};
}

} // namespace zrv
