#pragma once

#include "DmxPatch.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// Reads the patch file of --patch: one statement a line, '#' to the end of a line a comment.
//   fixture CHANNEL LAYOUT UNIVERSE:SLOT [COLOUR]   a fixture starting at that slot
//   slot CHANNEL UNIVERSE:SLOT LIT [DARK]           one slot, dark 0 unless given
//   fixed UNIVERSE:SLOT VALUE                       a slot held at VALUE while the desk runs
//   layout NAME ROLE...                             a layout of one's own, a role a slot
// The first mistake is the answer: one sentence naming the line.
class PatchFile {
public:
    struct Result {
        std::optional<DmxPatch> patch;
        std::string error;
    };

    static Result read(const std::string& path);
    // name is how the sentences call the file.
    static Result parse(std::string_view text, const std::string& name);

    struct Layout {
        const char* name;
        const char* roles;
    };
    // The layouts every patch knows.
    static const std::vector<Layout>& namedLayouts();
};

} // namespace zrv
