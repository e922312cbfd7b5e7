#include "RegisterWindowMessage.h"

namespace zrv {

namespace {

constexpr std::uint32_t kFnvOffsetBasis = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;
constexpr std::uint32_t kFirstRegisteredMessage = 0xC000;
constexpr std::uint32_t kRegisteredMessageCount = 0x4000;

std::uint32_t fnv1a32(std::string_view bytes) {
    std::uint32_t hash = kFnvOffsetBasis;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

} // namespace

std::uint32_t RegisterWindowMessage(std::string_view name) {
    return kFirstRegisteredMessage + fnv1a32(name) % kRegisteredMessageCount;
}

} // namespace zrv
