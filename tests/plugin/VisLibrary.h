#pragma once

#include "vis_contract.h"

#include <dlfcn.h>

#include <string>

// The built plug-in library, loaded the way a player loads it, for as long as this object lives.
class VisLibrary {
public:
    explicit VisLibrary(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_)
            error_ = dlerror();
    }
    ~VisLibrary() {
        if (handle_)
            dlclose(handle_);
    }
    VisLibrary(const VisLibrary&) = delete;
    VisLibrary& operator=(const VisLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    VisGetHeaderFn getHeader() const {
        return handle_ ? reinterpret_cast<VisGetHeaderFn>(dlsym(handle_, VIS_GET_HEADER_SYMBOL))
                       : nullptr;
    }

private:
    void* handle_;
    std::string error_;
};
