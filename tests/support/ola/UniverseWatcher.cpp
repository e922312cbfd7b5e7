#include "UniverseWatcher.h"

#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <future>
#include <pthread.h>

namespace zrv::test {

namespace {

std::int64_t monotonicMicroseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace

std::uint8_t UniverseWatcher::Frame::pattern(unsigned firstChannel) const {
    unsigned value = 0;
    for (unsigned k = 0; k < 8; ++k) {
        const std::size_t slot = firstChannel - 1 + k;
        if (slot < slots.size() && slots[slot] == 255) {
            value |= 1u << k;
        }
    }
    return static_cast<std::uint8_t>(value);
}

bool UniverseWatcher::Frame::dark() const {
    return std::all_of(slots.begin(), slots.end(), [](std::uint8_t s) { return s == 0; });
}

class UniverseWatcher::Client {
public:
    Client(UniverseWatcher& owner, std::uint16_t rpcPort, unsigned universe)
        : owner_(owner), universe_(universe),
          socket_(ola::network::TCPSocket::Connect(
              ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), rpcPort))) {
        if (!socket_) {
            return;
        }
        socket_->SetNoDelay();
        client_ = std::make_unique<ola::client::OlaClient>(socket_.get());
        server_.AddReadDescriptor(socket_.get());
        client_->Setup();
        client_->SetDMXCallback(ola::NewCallback(this, &Client::onFrame));
        client_->RegisterUniverse(universe_, ola::client::REGISTER,
                                  ola::NewSingleCallback(this, &Client::onRegistered));
    }
    ~Client() {
        if (client_) {
            client_->Stop();
            server_.RemoveReadDescriptor(socket_.get());
        }
    }

    void run() {
        if (client_) {
            server_.Run();
        }
    }
    void stop() { server_.Terminate(); }

    using Answer = std::promise<std::optional<std::vector<std::uint8_t>>>;
    // Any thread; the answer is kept alive until olad replies.
    void fetch(std::shared_ptr<Answer> answer) {
        server_.Execute(ola::NewSingleCallback(this, &Client::startFetch,
                                               new std::shared_ptr<Answer>(std::move(answer))));
    }

private:
    void startFetch(std::shared_ptr<Answer>* answer) {
        client_->FetchDMX(universe_, ola::NewSingleCallback(this, &Client::onFetched, answer));
    }
    void onFetched(std::shared_ptr<Answer>* answer, const ola::client::Result& result,
                   const ola::client::DMXMetadata&, const ola::DmxBuffer& data) {
        std::optional<std::vector<std::uint8_t>> slots;
        if (result.Success()) {
            slots.emplace(data.GetRaw(), data.GetRaw() + data.Size());
        }
        (*answer)->set_value(std::move(slots));
        delete answer;
    }

    void onRegistered(const ola::client::Result& result) {
        const std::lock_guard lock(owner_.mutex_);
        owner_.ready_ = result.Success();
        owner_.changed_.notify_all();
    }
    void onFrame(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& data) {
        const std::int64_t at = monotonicMicroseconds();
        if (metadata.universe != universe_) {
            return;
        }
        Frame frame{at, std::vector<std::uint8_t>(data.GetRaw(), data.GetRaw() + data.Size())};
        const std::lock_guard lock(owner_.mutex_);
        owner_.frames_.push_back(std::move(frame));
        owner_.changed_.notify_all();
    }

    UniverseWatcher& owner_;
    const unsigned universe_;
    ola::io::SelectServer server_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
};

UniverseWatcher::UniverseWatcher(std::uint16_t rpcPort, unsigned universe) {
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    client_ = std::make_unique<Client>(*this, rpcPort, universe);
    thread_ = std::thread([client = client_.get()] { client->run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return ready_; });
}

UniverseWatcher::~UniverseWatcher() {
    client_->stop();
    thread_.join();
}

std::vector<UniverseWatcher::Frame> UniverseWatcher::frames() const {
    const std::lock_guard lock(mutex_);
    return frames_;
}

std::optional<std::vector<std::uint8_t>> UniverseWatcher::current() const {
    auto answer = std::make_shared<Client::Answer>();
    auto future = answer->get_future();
    client_->fetch(std::move(answer));
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

std::optional<UniverseWatcher::Frame> UniverseWatcher::frame(std::size_t index) const {
    const std::lock_guard lock(mutex_);
    if (index >= frames_.size()) {
        return std::nullopt;
    }
    return frames_[index];
}

std::size_t UniverseWatcher::count() const {
    const std::lock_guard lock(mutex_);
    return frames_.size();
}

bool UniverseWatcher::waitUntil(const std::function<bool(const std::vector<Frame>&)>& condition,
                                std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return condition(frames_); });
}

} // namespace zrv::test
