#include "ParportOutput.h"

#include <linux/parport.h>
#include <linux/ppdev.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <utility>

namespace zrv {

namespace {

std::string fixFor(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "add yourself to group lp and log in again";
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "load the ppdev module (modprobe ppdev) or, if this PC has no parallel port, "
               "start with --output none";
    case EBUSY:
        return "another program or the lp printer driver holds the port; close it or unload lp "
               "(modprobe -r lp)";
    case ENOTTY:
    case EINVAL:
        return "this is not a parallel port device; name one with --output parport:/dev/parportN";
    default:
        return "check the device or choose another one with --output parport:/dev/parportN";
    }
}

} // namespace

ParportOutput::ParportOutput(std::string device, ReportSink report)
    : device_(std::move(device)), report_(std::move(report)) {
    fd_.reset(::open(device_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd_) {
        report_(openFailureMessage(device_, errno));
        return;
    }
    if (::ioctl(fd_.get(), PPCLAIM) != 0) {
        const int error = errno;
        fd_.reset();
        report_(openFailureMessage(device_, error));
        return;
    }
    claimed_ = true;
}

ParportOutput::~ParportOutput() {
    if (claimed_) {
        ::ioctl(fd_.get(), PPRELEASE);
    }
}

void ParportOutput::PortOut(std::uint16_t port, std::uint8_t value) {
    // The desk only ever has the data register of the first port to write.
    assert(port == kLightPort);
    (void)port;
    if (!claimed_) {
        return;
    }
    unsigned char data = value;
    if (::ioctl(fd_.get(), PPWDATA, &data) != 0 && !writeFailureReported_) {
        writeFailureReported_ = true;
        report_("The lights on " + device_ + " stopped responding (" + std::strerror(errno) +
                "); the desk goes on with its monitor lamps only.");
    }
}

std::string ParportOutput::openFailureMessage(const std::string& device, int error) {
    return "The lights are not driven: cannot use " + device + " (" + std::strerror(error) + "); " +
           fixFor(error) + ".";
}

} // namespace zrv
