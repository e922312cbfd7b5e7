#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

// A private runtime directory for one test, exported as XDG_RUNTIME_DIR while it lives,
// so endpoints made by the test (and programs it starts) meet there and nowhere else.
class RuntimeDir {
public:
    RuntimeDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zrv-link-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        ::chmod(path_.c_str(), 0700);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            previous_ = old;
        }
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeDir() {
        if (previous_) {
            ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
    std::optional<std::string> previous_;
};
