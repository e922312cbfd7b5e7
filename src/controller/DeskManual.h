#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zrv {

// What `man zrvdesk` tells beyond the options: the panel, the audio modes, the party steps.
std::vector<std::pair<std::string, std::string>> deskManualSections();

} // namespace zrv
