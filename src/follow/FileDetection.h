#pragma once

#include <cstdio>
#include <string>

namespace zrv {

// Runs the follower over a whole file as fast as it can, block by block as it would hear it
// live, and prints one line per beat: the second from the file's start at which it fired.
// Returns an error sentence, or an empty string.
std::string detectFileBeats(const std::string& path, std::FILE* out);

} // namespace zrv
