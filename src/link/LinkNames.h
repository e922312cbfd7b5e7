#pragma once

namespace zrv {

// The desk's window title, by which the plug-in finds the desk. Both programs must agree.
inline constexpr const char* kControllerWindowTitle = "ZRV-1200 Lighting Desk";

// The registered name of the beat message; its number comes from RegisterWindowMessage.
inline constexpr const char* kBeatMessageName = "Velmor Lighting";

} // namespace zrv
