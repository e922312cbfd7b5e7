#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zrv::fuzz {

// What arrives in pieces over time, as a fuzzer's bytes: each piece is a gap before it (two
// bytes, little-endian, in a unit each target chooses), a length byte and that many bytes
// (fewer when the input ends first). Seeds stay easy to write by hand.
class TimedPieces {
public:
    struct Piece {
        std::uint16_t gap = 0;
        std::span<const std::uint8_t> bytes;
    };

    explicit TimedPieces(std::span<const std::uint8_t> input) : rest_(input) {}

    std::optional<Piece> next() {
        if (rest_.size() < 3)
            return std::nullopt;
        Piece piece;
        piece.gap = std::uint16_t(rest_[0] | rest_[1] << 8);
        const std::size_t length = std::min<std::size_t>(rest_[2], rest_.size() - 3);
        piece.bytes = rest_.subspan(3, length);
        rest_ = rest_.subspan(3 + length);
        return piece;
    }

private:
    std::span<const std::uint8_t> rest_;
};

// A command line as a fuzzer's bytes: one word a line, the last line's end optional. A word
// ends at a NUL, as the words of argv do.
inline std::vector<std::string> wordsOf(std::span<const std::uint8_t> input) {
    std::vector<std::string> words;
    bool open = false;
    for (const std::uint8_t byte : input) {
        if (!open)
            words.emplace_back();
        open = byte != '\n';
        if (open)
            words.back() += char(byte);
    }
    for (std::string& word : words)
        word.resize(word.find('\0') == std::string::npos ? word.size() : word.find('\0'));
    return words;
}

// The words of wordsOf as main() gets them: pointers into strings it keeps.
class Argv {
public:
    explicit Argv(std::span<const std::uint8_t> input) : words_(wordsOf(input)) {
        for (std::string& word : words_)
            pointers_.push_back(word.data());
    }
    Argv(const Argv&) = delete;
    Argv& operator=(const Argv&) = delete;

    std::vector<char*>& get() { return pointers_; }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// A promise the code under test broke: the fuzzer keeps the input that did it.
inline void expect(bool held, const char* promise) {
    if (!held) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

} // namespace zrv::fuzz
