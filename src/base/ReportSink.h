#pragma once

#include <functional>
#include <string>

namespace zrv {

// Where a back end tells the user, in one sentence without a trailing newline,
// why something it was asked to do cannot be done. The program decides where that goes.
using ReportSink = std::function<void(const std::string&)>;

} // namespace zrv
