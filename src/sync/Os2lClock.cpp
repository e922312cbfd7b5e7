#include "Os2lClock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zrv {

std::vector<std::string> Os2lFramer::feed(std::string_view bytes) {
    std::vector<std::string> messages;
    for (const char c : bytes) {
        if (depth_ == 0) {
            if (c != '{') {
                ++noise_; // between messages
                continue;
            }
            object_.clear();
        }
        object_ += c;
        if (object_.size() > kLongest) {
            overflowed_ = true;
            object_.clear();
            depth_ = 0;
            inString_ = false;
            continue;
        }
        if (inString_) {
            if (escaped_)
                escaped_ = false;
            else if (c == '\\')
                escaped_ = true;
            else if (c == '"')
                inString_ = false;
            continue;
        }
        if (c == '"')
            inString_ = true;
        else if (c == '{')
            ++depth_;
        else if (c == '}' && --depth_ == 0)
            messages.push_back(std::move(object_));
    }
    return messages;
}

namespace {
constexpr double kMinBpm = 20.0, kMaxBpm = 999.0;

std::optional<double> number(const nlohmann::json& message, const char* key) {
    const auto found = message.find(key);
    if (found == message.end())
        return std::nullopt;
    if (found->is_number())
        return found->get<double>();
    // Some senders quote their numbers.
    if (found->is_string()) {
        try {
            std::size_t used = 0;
            const std::string& text = found->get_ref<const std::string&>();
            const double value = std::stod(text, &used);
            if (used == text.size())
                return value;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<Os2lMessage> Os2lMessage::parse(std::string_view json) {
    const auto message = nlohmann::json::parse(json, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return std::nullopt;
    const auto event = message.find("evt");
    if (event == message.end() || !event->is_string())
        return std::nullopt;
    Os2lMessage read{event->get<std::string>(), {}, {}, false};
    if (read.event != "beat")
        return read;
    read.bpm = number(message, "bpm");
    if (const auto given = number(message, "pos");
        given && std::isfinite(*given) && std::abs(*given) < 1e12)
        read.pos = std::llround(*given);
    const auto change = message.find("change");
    read.change = change != message.end() && change->is_boolean() && change->get<bool>();
    return read;
}

Os2lClock::Message Os2lClock::take(MonoTime arrival, std::string_view json) {
    const auto message = Os2lMessage::parse(json);
    return message ? take(arrival, *message) : Message::Malformed;
}

Os2lClock::Message Os2lClock::take(MonoTime arrival, const Os2lMessage& message) {
    if (message.event != "beat")
        return Message::Other;

    if (const auto bpm = message.bpm; bpm && *bpm >= kMinBpm && *bpm <= kMaxBpm) {
        bpm_ = *bpm;
        bpmGiven_ = true;
    } else if (lastArrival_ && !bpmGiven_) {
        // A sender that never says its tempo: the gap between its beats.
        const double gap = double((arrival - *lastArrival_).count());
        if (gap > 0 && 60e6 / gap >= kMinBpm && 60e6 / gap <= kMaxBpm)
            bpm_ = 60e6 / gap;
    }
    const long long pos = message.pos.value_or(counted_);
    counted_ = pos + 1;

    const bool jumped = message.change || !lastPos_ || pos != *lastPos_ + 1 || !state_.playing;
    lastPos_ = pos;
    lastArrival_ = arrival;

    state_.playing = true;
    state_.timeline = {bpm_.value_or(120.0), double(pos), arrival};
    if (jumped) {
        ++state_.starts;
        state_.startBeat = double(pos);
        state_.endBeat = double(pos);
    } else {
        state_.endBeat = double(pos + 1);
    }
    return Message::Beat;
}

void Os2lClock::lose() {
    state_.playing = false;
    bpmGiven_ = false; // the next sender may not say its tempo
    lastPos_.reset();
    lastArrival_.reset();
}

} // namespace zrv
