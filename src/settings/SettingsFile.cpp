#include "SettingsFile.h"

#include "UserTextFile.h"

#include "UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

namespace {

// A settings file is a few dozen lines.
constexpr std::size_t kLargestFile = 1 << 16;
constexpr std::size_t kLongestQuote = 40;

std::string quoted(std::string_view word) {
    std::string text;
    text += '"';
    text += word.substr(0, kLongestQuote);
    if (word.size() > kLongestQuote)
        text += "...";
    text += '"';
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string programList() {
    std::string text;
    const auto& names = SettingsFile::programs();
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("[" + names[i] + "]");
    return text;
}

} // namespace

const std::vector<std::string>& SettingsFile::programs() {
    static const std::vector<std::string> names{"zrvdesk", "zrvfollow", "zrvsync", "vishost",
                                                "zrvparty"};
    return names;
}

std::string SettingsFile::defaultPath(const char* xdgConfigHome, const char* home) {
    // The XDG rule: a relative $XDG_CONFIG_HOME is to be ignored.
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/zrv1200/settings";
    if (home && home[0] != '\0')
        return std::string(home) + "/.config/zrv1200/settings";
    return {};
}

const std::vector<Setting>& SettingsFile::section(const std::string& program) const {
    static const std::vector<Setting> none;
    const auto found = sections_.find(program);
    return found == sections_.end() ? none : found->second;
}

SettingsFile::Result SettingsFile::parse(std::string_view text, const std::string& path,
                                         const std::string& home) {
    SettingsFile file;
    file.path_ = path;
    file.exists_ = true;
    const auto bad = [&](std::size_t line, const std::string& what) {
        return Result{std::nullopt,
                      "Bad settings " + path + ", line " + std::to_string(line) + ": " + what};
    };
    std::vector<Setting>* section = nullptr;
    std::size_t number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02x", byte);
                return bad(number, std::string("it is not text (a byte ") + hex +
                                       "); the settings file is plain text.");
            }
        }
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::string name(trimmed(line.substr(1, line.size() - 1 - (line.back() == ']'))));
            const auto& names = programs();
            if (line.back() != ']' || std::find(names.begin(), names.end(), name) == names.end())
                return bad(number, quoted(line) + " names no program; the sections are " +
                                       programList() + ".");
            section = &file.sections_[name];
            continue;
        }
        const auto keyEnd = std::min(line.find_first_of(" \t="), line.size());
        Setting setting;
        setting.key = std::string(line.substr(0, keyEnd));
        setting.line = number;
        std::string_view rest = trimmed(line.substr(keyEnd));
        if (!rest.empty() && rest.front() == '=')
            rest = trimmed(rest.substr(1));
        if (setting.key.rfind('-', 0) == 0)
            return bad(number, "write the option " + quoted(setting.key) +
                                   " without its dashes, as in \"output ola\".");
        if (!section)
            return bad(number, quoted(setting.key) + " comes before any section; put it under " +
                                   programList() + ".");
        setting.hasValue = !rest.empty() || keyEnd < line.size();
        setting.value = std::string(rest);
        if (setting.value.rfind("~/", 0) == 0 && !home.empty())
            setting.value = home + setting.value.substr(1);
        section->push_back(std::move(setting));
    }
    return {std::move(file), {}};
}

SettingsFile::Result SettingsFile::read(const std::string& path, const std::string& home) {
    const auto cannot = [&](int error) {
        return Result{std::nullopt, "Cannot read the settings " + path + " (" +
                                        std::strerror(error) +
                                        "); make it a readable file or remove it."};
    };
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            SettingsFile none;
            none.path_ = path;
            return {std::move(none), {}};
        }
        return cannot(errno);
    }
    const UserTextFile file = UserTextFile::read(path, kLargestFile);
    if (file.error != 0)
        return cannot(file.error);
    if (!file.notPlain.empty())
        return {std::nullopt, "Bad settings " + path + ": it is " + file.notPlain +
                                  ", not a plain file; make it a text file or remove it."};
    if (file.tooLarge)
        return {std::nullopt, "Bad settings " + path +
                                  ": it is over 64 kilobytes, far more than any settings; "
                                  "make it a text file of settings or remove it."};
    return parse(file.text, path, home);
}

} // namespace zrv
