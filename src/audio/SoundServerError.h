#pragma once

#include <string>

namespace zrv {

// The client library's words for a sound-server error code, with a hint when the cause is
// most likely that no sound server runs at all. Ends in a full stop.
std::string soundServerError(int error);

} // namespace zrv
