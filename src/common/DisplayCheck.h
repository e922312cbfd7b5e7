#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace zrv {

// Whether Qt will find a display to open windows on, asked before the application object
// exists: Qt ends the process with an abort when the X server it is told to use is not
// there. Returns the sentence to tell the user, or nothing when a window can open; program
// is the command named in its hint. getenv is the environment to look at.
std::optional<std::string>
displayProblem(const std::string& program,
               const std::function<const char*(const char*)>& getenv = ::getenv);

} // namespace zrv
