#include "OscCodec.h"

#include <lo/lo.h>

#include <cassert>
#include <cstring>
#include <memory>

namespace zrv {

namespace {

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree>;

// arg is null for the types that carry no data (true, false, nil, impulse).
// liblo's arguments sit where the packet put them, 8-byte values on 4-byte boundaries:
// read them by copying, never through the union's wider members.
template <typename T> T copied(const lo_arg* p) {
    T value;
    std::memcpy(&value, static_cast<const void*>(p), sizeof value);
    return value;
}

OscArgument argumentOf(char type, const lo_arg* p) {
    switch (type) {
    case LO_INT32:
        return std::int64_t{copied<std::int32_t>(p)};
    case LO_INT64:
        return std::int64_t{copied<std::int64_t>(p)};
    case LO_FLOAT:
        return double{copied<float>(p)};
    case LO_DOUBLE:
        return copied<double>(p);
    case LO_TRUE:
        return true;
    case LO_FALSE:
        return false;
    case LO_STRING:
    case LO_SYMBOL:
        return std::string(&p->s);
    case LO_NIL:
    case LO_INFINITUM:
        return OscNoValue{};
    default:
        return OscOther{type};
    }
}

} // namespace

std::optional<OscMessage> OscCodec::decode(std::span<const std::byte> bytes) {
    // liblo checks the whole message, the address included, and copies what it keeps.
    int result = 0;
    Message m(lo_message_deserialise(const_cast<std::byte*>(bytes.data()), bytes.size(), &result));
    if (!m)
        return std::nullopt;
    OscMessage message;
    message.address = reinterpret_cast<const char*>(bytes.data());
    const char* types = lo_message_get_types(m.get());
    lo_arg** argv = lo_message_get_argv(m.get());
    const int argc = lo_message_get_argc(m.get());
    message.arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        message.arguments.push_back(argumentOf(types[i], argv[i]));
    return message;
}

std::vector<std::byte> OscCodec::encode(const OscMessage& message) {
    Message m(lo_message_new());
    for (const OscArgument& a : message.arguments) {
        if (const auto* i = std::get_if<std::int64_t>(&a))
            lo_message_add_int32(m.get(), static_cast<std::int32_t>(*i));
        else if (const auto* d = std::get_if<double>(&a))
            lo_message_add_float(m.get(), static_cast<float>(*d));
        else if (const auto* b = std::get_if<bool>(&a))
            *b ? lo_message_add_true(m.get()) : lo_message_add_false(m.get());
        else if (const auto* s = std::get_if<std::string>(&a))
            lo_message_add_string(m.get(), s->c_str());
        else
            lo_message_add_nil(m.get());
    }
    std::size_t size = lo_message_length(m.get(), message.address.c_str());
    std::vector<std::byte> bytes(size);
    [[maybe_unused]] void* written =
        lo_message_serialise(m.get(), message.address.c_str(), bytes.data(), &size);
    assert(written && size == bytes.size());
    return bytes;
}

} // namespace zrv
