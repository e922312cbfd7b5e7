#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zrv {

// A QR code as its square of modules (libqrencode makes it): what a phone's camera reads
// the remote's address and code from.
class QrCode {
public:
    // nullopt for text too long for any QR code.
    static std::optional<QrCode> encode(std::string_view text);

    int width() const { return width_; }
    bool dark(int x, int y) const {
        return modules_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(x)];
    }

private:
    QrCode(int width, std::vector<bool> modules) : width_(width), modules_(std::move(modules)) {}
    int width_;
    std::vector<bool> modules_;
};

} // namespace zrv
