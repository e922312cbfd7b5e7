#include "OladProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
        args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    }
    for (const std::string& arg :
         {std::string("olad"), std::string("--config-dir"), dir_.string(),
          std::string("--rpc-port"), std::to_string(port_), std::string("--no-http"),
          std::string("--no-register-with-dns-sd"), std::string("--log-level"), std::string("2")}) {
        args.push_back(arg);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = (dir_ / "olad.log").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return false;
    }
    pid_ = pid;
    // olad loads its plug-in list before it listens; a second or so on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers(port_)) {
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    stop();
    return false;
}

void OladProcess::stop() {
    if (!running()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
}

std::string OladProcess::log() const {
    std::ifstream in(dir_ / "olad.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zrv::test
