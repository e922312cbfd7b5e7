#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace zrv {

// Plain decimal digits only: no sign, no blanks, no hex.
inline std::optional<unsigned long> decimal(std::string_view text) {
    unsigned long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

} // namespace zrv
