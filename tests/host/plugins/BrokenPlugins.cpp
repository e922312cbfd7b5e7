// Plug-ins that break the contract, one per build: BROKEN_WRONG_VERSION, BROKEN_NO_MODULE,
// BROKEN_NO_EXPORT.
#include "vis_contract.h"

namespace {

// With BROKEN_NO_MODULE nothing refers to this, and the attribute keeps the compiler from warning.
[[maybe_unused]] VisModule module{};

VisModule* getModule(int index) {
#ifdef BROKEN_NO_MODULE
    (void)index;
    return nullptr;
#else
    // Index 0 is the sole module; null answers any other index.
    return index == 0 ? &module : nullptr;
#endif
}

#ifdef BROKEN_WRONG_VERSION
constexpr int kVersion = 0x100;
#else
constexpr int kVersion = VIS_CONTRACT_VERSION;
#endif

VisHeader header{kVersion, "Broken plug-in", getModule};

} // namespace

#ifdef BROKEN_NO_EXPORT
// The library still loads in this build, but a lookup of winampVisGetHeader fails.
extern "C" __attribute__((visibility("default"))) VisHeader* someOtherExport() {
    return &header;
}
#else
extern "C" __attribute__((visibility("default"))) VisHeader* winampVisGetHeader() {
    return &header;
}
#endif
