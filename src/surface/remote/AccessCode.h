#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrv {

// The remote's access code: random at the first start, then kept in the user's
// configuration ($XDG_CONFIG_HOME/zrv1200/remote-code, mode 0600 in a directory of mode 0700),
// so a phone that has it keeps it from one party to the next.
class AccessCode {
public:
    static constexpr std::size_t kLength = 10;
    // No 0/o, 1/l/i: a code read off the screen is typed right.
    static constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyz23456789";

    // The file the code lives in: under configHome, else under home/.config.
    static std::string fileIn(const char* configHome, const char* home);

    struct Loaded;
    // Reads the code from path, or makes a new one there when there is none (or the one there
    // is no code: a file a person emptied or broke). Its directory is made as needed.
    static Loaded loadOrCreate(const std::string& path);

    // A new random code, from the kernel's generator.
    static AccessCode random();
    // nullopt for text that is no code of ours.
    static std::optional<AccessCode> of(std::string_view text);

    const std::string& text() const { return text_; }
    // The time taken depends on the length of candidate only, never on where it differs.
    bool matches(std::string_view candidate) const;

private:
    explicit AccessCode(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

struct AccessCode::Loaded {
    std::optional<AccessCode> code;
    bool created = false;
    std::string error; // one sentence when code is empty
};

} // namespace zrv
