#include "RemoteMessages.h"

#include <nlohmann/json.hpp>

namespace zrv {

RemoteMessage RemoteMessage::parse(std::string_view text) {
    if (text.size() > kMaxBytes)
        return {std::nullopt, "a message was longer than " + std::to_string(kMaxBytes) + " bytes"};
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded())
        return {std::nullopt, "a message was not JSON"};
    if (!json.is_object() || json.size() != 1 || !json.contains("do") || !json["do"].is_string())
        return {std::nullopt, "a message was not of the form {\"do\": \"<command>\"}"};
    auto parsed = DeskCommand::parse(json["do"].get<std::string>());
    if (!parsed.command) {
        std::string why = std::move(parsed.error);
        if (!why.empty() && why.back() == '.')
            why.pop_back();
        if (!why.empty())
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return {std::nullopt, "a message held no command of the desk (" + why + ")"};
    }
    return {parsed.command, {}};
}

} // namespace zrv
