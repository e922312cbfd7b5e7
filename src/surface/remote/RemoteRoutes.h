#pragma once

#include <string>
#include <string_view>

namespace zrv {

// What a request to the remote's web server asks for. The pages are compiled into the
// program: a path names one of them exactly or nothing, so no part of it ever reaches the
// file system.
struct RemoteRoute {
    enum class Kind {
        Page,    // "/": the sign-in page, or the panel with the right code
        Socket,  // "/ws": the panel's WebSocket, with the right code
        Icon,    // "/favicon.ico": answered empty, without a refusal
        Refused, // anything else
    };
    Kind kind = Kind::Refused;
    std::string why; // for Refused: the end of a sentence "... was refused: <why>"

    // path as it came on the request line, before any decoding, without the query.
    static RemoteRoute of(std::string_view path);
};

// A WebSocket may come only from the remote's own page: its Origin must be the page's
// scheme and host, as the Host header names it. Empty when it may, else why not.
std::string originProblem(std::string_view origin, std::string_view host);

} // namespace zrv
