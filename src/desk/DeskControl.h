#pragma once

#include "Desk.h"
#include "DeskCommand.h"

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

private:
    void click(std::size_t index);
    void selectProgram(int program);
    void selectSpeed(int level);
    void reachAudioMode(int mode);
    void followTheBeat();

    Desk& desk_;
};

} // namespace zrv
