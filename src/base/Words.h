#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// The words of a line of a text the user wrote (a patch, a map, a command): runs of anything
// but blanks (space, tab, carriage return).
inline std::vector<std::string_view> wordsOf(std::string_view line) {
    constexpr std::string_view kBlanks = " \t\r";
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
        const std::size_t end = line.find_first_of(kBlanks, at);
        words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos)
            break;
        at = end;
    }
    return words;
}

// A word from outside as a sentence quotes it: at most `longest` bytes of it and "..." after
// a longer one, so hostile input cannot make a long sentence; control characters as '?'.
inline std::string quotedWord(std::string_view word, char quote, std::size_t longest) {
    std::string out(1, quote);
    for (const char c : word.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    if (word.size() > longest)
        out += "...";
    return out + quote;
}

// The first byte of a line that is no text (a control character other than tab and
// carriage return, or DEL), if there is one.
inline std::optional<unsigned char> firstNonTextByte(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7f)
            return byte;
    }
    return std::nullopt;
}

} // namespace zrv
