#pragma once

#include <QFont>

namespace zrv {

// The font both panels were designed with, "MS Sans Serif", where it is installed; else
// the nearest sans-serif, at the same pixel height (the panels are laid out in pixels).
QFont panelFont(int pixelHeight);

} // namespace zrv
