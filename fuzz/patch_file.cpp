// The fixture patch file of zrvdesk --patch: read into a patch, which renders the DMX frames
// of the lights as OlaOutput sends them.
//
// Input: the text of the file.

#include "FuzzInput.h"

#include <PatchFile.h>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zrv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PatchFile::Result result = PatchFile::parse(text, "fuzz.patch");
    fuzz::expect(result.patch.has_value() == result.error.empty(),
                 "a patch file gives a patch or a sentence, never both or neither");
    if (!result.patch) {
        fuzz::expect(result.error.find('\n') == std::string::npos, "a mistake is one sentence");
        return 0;
    }
    const DmxPatch& patch = *result.patch;
    fuzz::expect(patch.lightsAnything(), "a patch lights something");
    std::vector<DmxPatch::Frame> dark, frames;
    patch.render(0, dark);
    fuzz::expect(dark.size() == patch.universes().size(), "one frame for each universe");
    for (const std::uint8_t pattern : {0x01, 0x5A, 0xA5, 0xFF}) {
        patch.render(pattern, frames);
        fuzz::expect(frames.size() == dark.size(), "one frame for each universe");
    }
    return 0;
}
