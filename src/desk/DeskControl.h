#pragma once

#include "Desk.h"
#include "DeskCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zrv {

// Carries out desk commands through the desk's own handlers, so a command does exactly
// what the click, the press or the beat it stands for does. Every surface (the window,
// a controller, OSC, a remote, another program) plays the desk through one of these.
// Desk thread only.
class DeskControl {
public:
    explicit DeskControl(Desk& desk) : desk_(desk) {}
    DeskControl(const DeskControl&) = delete;
    DeskControl& operator=(const DeskControl&) = delete;

    Desk& desk() { return desk_; }
    const Panel& panel() const { return desk_.panel(); }

    void run(const DeskCommand& command);

    // Hears each command after it has been carried out, whichever surface sent it: what a
    // learn mode needs to know of the window. Subscribed while the returned object lives.
    using CommandListener = std::function<void(const DeskCommand&)>;
    class CommandSubscription {
    public:
        CommandSubscription() = default;
        CommandSubscription(CommandSubscription&& other) noexcept { *this = std::move(other); }
        CommandSubscription& operator=(CommandSubscription&& other) noexcept;
        ~CommandSubscription() { reset(); }
        void reset();

    private:
        friend class DeskControl;
        CommandSubscription(DeskControl* control, std::uint64_t id) : control_(control), id_(id) {}
        DeskControl* control_ = nullptr;
        std::uint64_t id_ = 0;
    };
    [[nodiscard]] CommandSubscription subscribeCommands(CommandListener listener);

private:
    void carryOut(const DeskCommand& command);
    void click(std::size_t index);
    void selectProgram(int program);
    void selectSpeed(int level);
    void reachAudioMode(int mode);
    void followTheBeat();

    Desk& desk_;
    struct Subscribed {
        std::uint64_t id;
        std::shared_ptr<CommandListener> listener;
    };
    std::vector<Subscribed> listeners_;
    std::uint64_t nextId_ = 1;
};

} // namespace zrv
