#pragma once

#include "Follower.h"

#include <cstdio>
#include <string>

namespace zrv {

// Runs the follower over a whole file as fast as it can, block by block as it would hear it
// live, and prints one line per beat: the second from the file's start at which it fired,
// and for the beat grid the beat's place in its bar. Returns an error sentence, or an empty
// string.
std::string detectFileBeats(const std::string& path, std::FILE* out,
                            Follower::What what = Follower::What::Kicks);

} // namespace zrv
