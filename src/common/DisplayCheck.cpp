#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace zrv {

namespace {

bool set(const char* value) {
    return value && *value;
}

// The same handshake Qt's X11 platform makes, so a server that refuses us (no server behind
// the socket, or no authorisation) is found here rather than in an abort.
bool xServerAnswers(const char* display) {
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

} // namespace

std::optional<std::string> displayProblem(const std::string& program,
                                          const std::function<const char*(const char*)>& getenv) {
    const char* platform = getenv("QT_QPA_PLATFORM");
    // Another platform chosen on purpose (offscreen, wayland, ...) is Qt's to judge.
    if (set(platform) && !std::string_view(platform).starts_with("xcb"))
        return std::nullopt;
    if (!set(platform) && set(getenv("WAYLAND_DISPLAY")))
        return std::nullopt;
    const char* display = getenv("DISPLAY");
    if (!set(display))
        return "no display to open the window on (DISPLAY is not set); on a machine without "
               "one, run it as 'xvfb-run -a " +
               program + "'.";
    if (!xServerAnswers(display))
        return std::string("the X display \"") + display +
               "\" does not answer; start its X server, or run it as 'xvfb-run -a " + program +
               "'.";
    return std::nullopt;
}

} // namespace zrv
