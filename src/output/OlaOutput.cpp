#include "OlaOutput.h"

#include <MonotonicTime.h>

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/Descriptor.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <cassert>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace zrv {

namespace {

// How often a missing olad is asked again; a restarted daemon is lit again within this.
constexpr unsigned kRetryMilliseconds = 200;
constexpr std::uint64_t kNothingSent = ~std::uint64_t{0};
// The longest the end of the program waits for olad to take the last frame.
constexpr std::chrono::milliseconds kGoodbyeWait{250};

std::string universeName(const OlaPatch& patch) {
    return "OLA universe " + std::to_string(patch.universe);
}

// Blocks every signal in the calling thread while alive; a thread started meanwhile keeps
// them blocked, so the desk's signal handling and SIGPIPE never land on the sender.
class AllSignalsBlocked {
public:
    AllSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old_);
    }
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

private:
    sigset_t old_;
};

// OLA's epoll loop keeps a connection it saw closing in its books for a while; a reconnection
// that gets the same descriptor number is then never polled, so its replies and its closing
// go unseen. select() asks afresh on every turn.
ola::io::SelectServer::Options selectServerOptions() {
    ola::io::SelectServer::Options options;
    options.force_select = true;
    return options;
}

} // namespace

// Lives on the sender thread; only wake() and stop() are called from elsewhere.
class OlaOutput::Sender {
public:
    Sender(const OlaPatch& patch, ReportSink report, const std::atomic<std::uint64_t>& newest)
        : patch_(patch), report_(std::move(report)), newest_(newest),
          wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), wake_(wakeFd_),
          server_(selectServerOptions()) {
        assert(wakeFd_ >= 0);
        frame_.Blackout();
        wake_.SetOnData(ola::NewCallback(this, &Sender::onWake));
        server_.AddReadDescriptor(&wake_);
    }
    ~Sender() {
        server_.RemoveReadDescriptor(&wake_);
        ::close(wakeFd_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Any thread. Never blocks: an eventfd only refuses at a count no desk reaches.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
    void stop() { server_.Terminate(); }

    void run() {
        connect();
        server_.Run();
        // The last pattern (the dark one at the close) must still reach the lights.
        sendNewest();
        waitUntilOladHasReadAll();
        disconnect();
        if (retry_ != ola::thread::INVALID_TIMEOUT) {
            server_.RemoveTimeout(retry_);
        }
    }

private:
    void onWake() {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        sendNewest();
    }

    void sendNewest() {
        const std::uint64_t newest = newest_.load(std::memory_order_acquire);
        if (!client_ || newest == 0 || newest == sent_) {
            return;
        }
        const auto pattern = static_cast<std::uint8_t>(newest & 0xff);
        for (unsigned k = 0; k < OlaPatch::kLightChannels; ++k) {
            const bool lit = (pattern >> k) & 1u;
            frame_.SetChannel(patch_.firstChannel - 1 + k, lit ? 255 : 0);
        }
        // Without a completion callback OLA streams the frame: no reply to wait for.
        client_->SendDMX(patch_.universe, frame_, ola::client::SendDMXArgs());
        sent_ = newest;
    }

    void connect() {
        retry_ = ola::thread::INVALID_TIMEOUT;
        std::unique_ptr<ola::network::TCPSocket> socket(
            ola::network::TCPSocket::Connect(ola::network::IPV4SocketAddress(
                ola::network::IPV4Address::Loopback(), patch_.rpcPort)));
        if (!socket) {
            sayOnce(universeName(patch_) + " is not lit: olad does not answer on port " +
                    std::to_string(patch_.rpcPort) +
                    "; start it (sudo service olad start, or olad -f as yourself) and the desk "
                    "connects by itself.");
            retryLater();
            return;
        }
        socket->SetNoDelay();
        auto client = std::make_unique<ola::client::OlaClient>(socket.get());
        server_.AddReadDescriptor(socket.get());
        if (!client->Setup()) {
            server_.RemoveReadDescriptor(socket.get());
            retryLater();
            return;
        }
        closeHandler_ = ola::NewSingleCallback(this, &Sender::onClosed);
        client->SetCloseHandler(closeHandler_);
        socket_ = std::move(socket);
        client_ = std::move(client);
        quiet_ = false;
        sent_ = kNothingSent;
        sendNewest();
    }

    // Called from inside the client's own read handling, so the teardown waits a turn.
    void onClosed() {
        closeHandler_ = nullptr; // a single-use callback deletes itself once it has run
        server_.Execute(ola::NewSingleCallback(this, &Sender::onLost));
    }

    void onLost() {
        disconnect();
        sayOnce("olad has gone away, so " + universeName(patch_) +
                " is no longer driven; the desk reconnects by itself when it is back.");
        retryLater();
    }

    // olad may take the end of the connection before the frames still in it, so the dark frame
    // of the close would be lost: ask olad something and close once it has answered, which it
    // does only after reading everything before the question.
    void waitUntilOladHasReadAll() {
        if (!client_) {
            return;
        }
        answered_ = false;
        client_->FetchDMX(patch_.universe, ola::NewSingleCallback(this, &Sender::onAnswer));
        const MonoTime deadline = monotonicNow() + kGoodbyeWait;
        while (!answered_ && client_ && monotonicNow() < deadline) {
            server_.RunOnce(ola::TimeInterval(0, 10'000));
        }
    }
    void onAnswer(const ola::client::Result&, const ola::client::DMXMetadata&,
                  const ola::DmxBuffer&) {
        answered_ = true;
    }

    void disconnect() {
        if (!client_) {
            return;
        }
        // OLA neither runs nor frees the handler when we close the connection ourselves.
        client_->SetCloseHandler(nullptr);
        delete closeHandler_;
        closeHandler_ = nullptr;
        client_->Stop();
        server_.RemoveReadDescriptor(socket_.get());
        client_.reset();
        socket_->Close();
        socket_.reset();
    }

    void retryLater() {
        retry_ = server_.RegisterSingleTimeout(kRetryMilliseconds,
                                               ola::NewSingleCallback(this, &Sender::connect));
    }

    // One sentence per outage, not one per attempt.
    void sayOnce(const std::string& sentence) {
        if (!quiet_) {
            quiet_ = true;
            report_(sentence);
        }
    }

    const OlaPatch patch_;
    const ReportSink report_;
    const std::atomic<std::uint64_t>& newest_;
    const int wakeFd_;
    ola::io::UnmanagedFileDescriptor wake_;
    ola::io::SelectServer server_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    ola::SingleUseCallback0<void>* closeHandler_ = nullptr; // ours until it runs
    ola::DmxBuffer frame_;
    ola::thread::timeout_id retry_ = ola::thread::INVALID_TIMEOUT;
    std::uint64_t sent_ = kNothingSent;
    bool quiet_ = false;
    bool answered_ = false;
};

OlaOutput::OlaOutput(OlaPatch patch, ReportSink report)
    : patch_(patch), sender_(std::make_unique<Sender>(patch_, std::move(report), newest_)) {
    assert(patch_.firstChannel >= 1 && patch_.firstChannel <= OlaPatch::kLastFirstChannel);
    const AllSignalsBlocked blocked;
    thread_ = std::thread([sender = sender_.get()] { sender->run(); });
}

OlaOutput::~OlaOutput() {
    sender_->stop();
    thread_.join();
}

void OlaOutput::PortOut(std::uint16_t port, std::uint8_t value) {
    assert(port == kLightPort);
    (void)port;
    ++writes_;
    newest_.store((writes_ << 8) | value, std::memory_order_release);
    sender_->wake();
}

} // namespace zrv
