#include "PluginLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <utility>

namespace zrv {

namespace {

// Closes the handle unless it is handed on.
struct HandleGuard {
    void* handle;
    ~HandleGuard() {
        if (handle)
            dlclose(handle);
    }
    void* release() {
        void* h = handle;
        handle = nullptr;
        return h;
    }
};

std::string hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

} // namespace

PluginLibrary::LoadResult PluginLibrary::load(const std::string& path) {
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    HandleGuard guard{dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)};
    if (!guard.handle) {
        const char* reason = dlerror();
        return {nullptr, "Cannot load the plug-in " + path + ": " +
                             (reason ? reason : "unknown loader error") + "."};
    }
    auto getHeader = reinterpret_cast<VisGetHeaderFn>(dlsym(guard.handle, VIS_GET_HEADER_SYMBOL));
    if (!getHeader)
        return {nullptr, path + " is not a visualization plug-in: it has no " +
                             VIS_GET_HEADER_SYMBOL + " export."};
    VisHeader* header = getHeader();
    if (!header)
        return {nullptr, "The plug-in " + path + " gave no header record."};
    if (header->version != VIS_CONTRACT_VERSION)
        return {nullptr, "The plug-in " + path + " has header version " + hex(header->version) +
                             ", but vishost needs " + hex(VIS_CONTRACT_VERSION) + "."};
    VisModule* module = header->getModule ? header->getModule(0) : nullptr;
    if (!module)
        return {nullptr, "The plug-in " + path + " offers no module for index 0."};
    return {
        std::unique_ptr<PluginLibrary>(new PluginLibrary(path, guard.release(), header, module)),
        {}};
}

PluginLibrary::PluginLibrary(std::string path, void* handle, VisHeader* header, VisModule* module)
    : path_(std::move(path)), handle_(handle), header_(header), module_(module) {}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

void* PluginLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

} // namespace zrv
