#include "RemoteClients.h"

#include "RemoteEndpoint.h"
#include "RemoteMessages.h"

#include <algorithm>
#include <cassert>
#include <nlohmann/json.hpp>

namespace zrv {

namespace {

// What the other phones are told was pressed: a key by the word the page names it with.
std::string echoOf(const DeskCommand& command) {
    if (command.kind == DeskCommand::Kind::Click)
        return std::string("press ") + clickControls()[command.value].alias;
    return command.toText();
}

} // namespace

std::optional<RemoteClients::Id> RemoteClients::join() {
    if (clients_.size() >= kMaxClients)
        return std::nullopt;
    const Id id = next_++;
    clients_.emplace(id, Client{});
    return id;
}

std::vector<DeskCommand> RemoteClients::hold(Client& client, bool down) {
    if (client.holdingFlash == down)
        return {};
    client.holdingFlash = down;
    holders_ += down ? 1 : -1;
    assert(holders_ >= 0);
    if (down ? holders_ == 1 : holders_ == 0)
        return {DeskCommand::flash(down)};
    return {};
}

RemoteClients::Outcome RemoteClients::strike(Client& client, std::string why) {
    Outcome out;
    out.refused = std::move(why);
    out.shutOut = ++client.strikes >= kStrikes;
    return out;
}

RemoteClients::Outcome RemoteClients::message(Id id, std::string_view text, MonoTime now) {
    const auto it = clients_.find(id);
    assert(it != clients_.end());
    Client& client = it->second;
    // Letting go of FLASH is never dropped: a flash must end even from a flooding phone.
    const RemoteMessage parsed = RemoteMessage::parse(text);
    const bool release = parsed.command && parsed.command->kind == DeskCommand::Kind::FlashRelease;
    if (!client.rate.take(now) && !release)
        return strike(client, "it sent more than " +
                                  std::to_string(static_cast<int>(RateBucket::kPerSecond)) +
                                  " messages a second");
    if (!parsed.command)
        return strike(client, parsed.why);
    Outcome out;
    const DeskCommand& command = *parsed.command;
    switch (command.kind) {
    case DeskCommand::Kind::FlashPress:
    case DeskCommand::Kind::FlashRelease:
        out.commands = hold(client, command.kind == DeskCommand::Kind::FlashPress);
        break;
    default:
        out.commands = {command};
        break;
    }
    if (!out.commands.empty())
        out.others = nlohmann::json{{"other", echoOf(command)}}.dump();
    return out;
}

std::vector<DeskCommand> RemoteClients::leave(Id id) {
    const auto it = clients_.find(id);
    if (it == clients_.end())
        return {};
    auto commands = hold(it->second, false);
    clients_.erase(it);
    return commands;
}

std::string RefusalTeller::refused(std::uint32_t address, const std::string& why, MonoTime now) {
    auto it = told_.find(address);
    if (it != told_.end() && now - it->second.at < kQuiet) {
        ++it->second.untold;
        return {};
    }
    std::uint64_t untold = 0;
    if (it != told_.end()) {
        untold = it->second.untold;
    } else if (told_.size() >= kAddresses) {
        told_.erase(std::min_element(told_.begin(), told_.end(),
                                     [](auto& a, auto& b) { return a.second.at < b.second.at; }));
    }
    told_[address] = {now, 0};
    std::string sentence =
        "The remote refused " + RemoteEndpoint{address, 0}.addressText() + ": " + why;
    if (untold > 0)
        sentence += " (" + std::to_string(untold) + " more refusals of it before were not told)";
    else
        sentence += " (further refusals of it are only counted for a minute)";
    return sentence + ".";
}

} // namespace zrv
