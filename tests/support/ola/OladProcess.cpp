#include "OladProcess.h"
#include "TextFile.h"
#include "WaitUntil.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace zrv::test {

namespace {

using namespace std::chrono_literals;

// Every plug-in olad 0.10 ships but the dummy one; off, they keep olad to its loopback RPC port
// and away from serial and USB devices.
constexpr const char* kPlugins[] = {
    "artnet",     "dmx4linux", "e131",    "espnet",   "ftdidmx", "gpio",
    "karate",     "kinet",     "milinst", "nanoleaf", "opendmx", "openpixelcontrol",
    "osc",        "pathport",  "renard",  "sandnet",  "shownet", "spi",
    "stageprofi", "uartdmx",   "usbdmx",  "usbserial"};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool answers(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

OladProcess::OladProcess() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-olad-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a directory for olad");
    }
    dir_ = pattern;
    for (const char* plugin : kPlugins) {
        std::ofstream(dir_ / ("ola-" + std::string(plugin) + ".conf")) << "enabled = false\n";
    }
    // The dummy device's output stands in for a DMX interface patched to universe 1, so the
    // universe and its last frame outlive every client, as on a real rig.
    std::ofstream(dir_ / "ola-port.conf") << "1-1-O-0 = 1\n";
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            throw std::runtime_error("olad will not run as root and there is no user nobody");
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            [[maybe_unused]] int rc = ::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
        }
        [[maybe_unused]] int rc = ::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid);
    }
    port_ = freeLoopbackPort();
}

OladProcess::~OladProcess() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

bool OladProcess::start() {
    if (running()) {
        return true;
    }
    std::vector<std::string> args;
    if (::geteuid() == 0) {
        args = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", "olad"};
    }
    for (const std::string& arg :
         {std::string("--config-dir"), dir_.string(), std::string("--rpc-port"),
          std::to_string(port_), std::string("--no-http"), std::string("--no-register-with-dns-sd"),
          std::string("--log-level"), std::string("2")}) {
        args.push_back(arg);
    }
    // A log of each start, so what an earlier run said is kept.
    olad_ = std::make_unique<ChildProcess>(
        ::geteuid() == 0 ? "setpriv" : "olad", args, std::map<std::string, std::string>{},
        (dir_ / ("olad-" + std::to_string(++starts_) + ".log")).string());
    // olad loads its plug-in list before it listens; a second or so on a busy machine.
    if (waitUntil([this] { return answers(port_) || !olad_->running(); }, 20s) &&
        olad_->running()) {
        return true;
    }
    stop();
    return false;
}

void OladProcess::stop() {
    if (!running()) {
        return;
    }
    olad_->signal(SIGTERM);
    olad_->signal(SIGCONT); // a frozen one takes its SIGTERM once it runs again
    olad_->waitForExit(10);
    // Killed and reaped here if it did not end in time.
    olad_.reset();
}

void OladProcess::freeze() {
    if (running()) {
        olad_->signal(SIGSTOP);
    }
}

void OladProcess::thaw() {
    if (running()) {
        olad_->signal(SIGCONT);
    }
}

std::string OladProcess::log() const {
    std::string text;
    for (int start = 1; start <= starts_; ++start) {
        text += readText(dir_ / ("olad-" + std::to_string(start) + ".log"));
    }
    return text;
}

} // namespace zrv::test
