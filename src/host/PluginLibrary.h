#pragma once

#include "vis_contract.h"

#include <memory>
#include <string>

namespace zrv {

// A loaded visualization plug-in: the library handle and the contract checks made
// at load. Unloads when destroyed, so the module must have had its Quit by then.
class PluginLibrary {
public:
    struct LoadResult {
        std::unique_ptr<PluginLibrary> library;
        std::string error; // one sentence for the user when library is null
    };

    // Loads the file at path (a bare file name means the current directory, never a
    // search of the system's library paths) and checks the contract.
    static LoadResult load(const std::string& path);

    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return path_; }
    const VisHeader& header() const { return *header_; }
    VisModule& module() const { return *module_; }
    // Any other symbol the library exports, or null.
    void* symbol(const char* name) const;

private:
    PluginLibrary(std::string path, void* handle, VisHeader* header, VisModule* module);

    std::string path_;
    void* handle_;
    VisHeader* header_;
    VisModule* module_;
};

} // namespace zrv
