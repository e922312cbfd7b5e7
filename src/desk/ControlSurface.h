#pragma once

#include "DeskCommand.h"
#include "Panel.h"

namespace zrv {

// What a control surface is given of the desk: commands in, the panel's lamps and displays
// out (subscribe to panel() for every change). Surfaces know nothing else of the desk, so one
// plugs in without the desk changing.
class DeskSurfaceLink {
public:
    virtual ~DeskSurfaceLink() = default;
    // Any thread: carried out on the desk thread, in the order sent.
    virtual void send(const DeskCommand& command) = 0;
    // Desk thread only; its listeners are called on the desk thread.
    virtual const Panel& panel() const = 0;
};

// A surface is connected for as long as it lives. Made and destroyed on the desk thread.
class ControlSurface {
public:
    virtual ~ControlSurface() = default;

protected:
    ControlSurface() = default;
};

} // namespace zrv
