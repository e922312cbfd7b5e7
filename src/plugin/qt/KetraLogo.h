#pragma once

#include <QPixmap>

namespace zrv {

// The panel's logo, drawn by the program itself: a lamp sending out beats over a spectrum.
class KetraLogo {
public:
    static constexpr int kSize = 50;
    static QPixmap draw();
};

} // namespace zrv
