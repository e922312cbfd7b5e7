#pragma once

#include "ControlSurface.h"
#include "DeskControl.h"

namespace zrv {

// A surface link that runs each command at once: for a program whose surfaces all run on
// the desk thread, and for tests on the virtual clock. Desk thread only.
class DirectSurfaceLink final : public DeskSurfaceLink {
public:
    explicit DirectSurfaceLink(DeskControl& control) : control_(control) {}

    void send(const DeskCommand& command) override { control_.run(command); }
    const Panel& panel() const override { return control_.panel(); }

private:
    DeskControl& control_;
};

} // namespace zrv
