#include "QrCode.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace zrv {

std::optional<QrCode> QrCode::encode(std::string_view text) {
    const std::string zeroTerminated(text);
    // Level M: a phone reads it off a screen with glare, and a URL is short.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(zeroTerminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code)
        return std::nullopt;
    const int width = code->width;
    std::vector<bool> modules(static_cast<std::size_t>(width) * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i] = (code->data[i] & 1) != 0;
    return QrCode(width, std::move(modules));
}

} // namespace zrv
