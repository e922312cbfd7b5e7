#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// One line of the settings file: an option of a program's command line without its dashes,
// and its value, if it has one.
struct Setting {
    std::string key;   // "output"
    std::string value; // "ola:1"; "~/" at its start is the home folder
    bool hasValue = false;
    std::size_t line = 0;

    bool operator==(const Setting&) const = default;
};

// The one settings file of every program, $XDG_CONFIG_HOME/zrv1200/settings:
//   # a comment, to the end of the line
//   [zrvdesk]            the lines after it are zrvdesk's
//   output ola           an option and its value, as on the command line
//   verbose              a switch
// Sections are the programs: zrvdesk, zrvfollow, zrvsync, vishost, zrvparty. A "=" between
// option and value is allowed. Each program checks only its own section's options.
class SettingsFile {
public:
    struct Result;

    // Where the file is: $XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
    static std::string defaultPath(const char* xdgConfigHome, const char* home);
    // A file that is not there is an empty one. Never blocks (a FIFO is refused, not opened
    // for reading). home expands "~/" in values; empty leaves it.
    static Result read(const std::string& path, const std::string& home);
    static Result parse(std::string_view text, const std::string& path, const std::string& home);

    static const std::vector<std::string>& programs();

    const std::string& path() const { return path_; }
    bool exists() const { return exists_; }
    // The lines of one program, in the file's order.
    const std::vector<Setting>& section(const std::string& program) const;

private:
    std::string path_;
    bool exists_ = false;
    std::map<std::string, std::vector<Setting>> sections_;
};

struct SettingsFile::Result {
    std::optional<SettingsFile> file;
    std::string error; // one sentence when file is empty
};

} // namespace zrv
