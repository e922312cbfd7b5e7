#include "OlaOutput.h"

#include <MonotonicTime.h>
#include <UniqueFd.h>

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/OlaClient.h>
#include <ola/io/Descriptor.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPConnector.h>
#include <ola/network/TCPSocket.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <linux/sockios.h>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zrv {

namespace {

// How often a missing olad is asked again; a restarted daemon is lit again within this.
constexpr unsigned kRetryMilliseconds = 200;
// The longest a connection may take; an olad frozen with a full backlog does not hold us.
constexpr unsigned kConnectMilliseconds = 1000;
constexpr std::uint64_t kNothingSent = ~std::uint64_t{0};
// How soon a pattern olad had no room for is offered again.
constexpr unsigned kResendMilliseconds = 5;
// One frame as OLA frames it on the socket: the slots and a generous header.
constexpr int kFrameBytes = DmxPatch::kSlots + 128;
// The longest the end of the program waits for olad to take the last frame.
constexpr std::chrono::milliseconds kGoodbyeWait{250};

// Past this many universes a sentence names the first few and counts the rest.
constexpr std::size_t kUniversesNamed = 5;

std::string universesName(const DmxPatch& patch) {
    const auto& universes = patch.universes();
    std::string name = universes.size() == 1 ? "OLA universe " : "OLA universes ";
    const std::size_t named =
        universes.size() <= kUniversesNamed ? universes.size() : kUniversesNamed - 1;
    for (std::size_t k = 0; k < named; ++k) {
        name += (k == 0 ? "" : k + 1 == universes.size() ? " and " : ", ");
        name += std::to_string(universes[k]);
    }
    if (named < universes.size()) {
        name += " and " + std::to_string(universes.size() - named) + " more";
    }
    return name;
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

// Lives on the sender thread; only wake() and stop() are called from elsewhere. Everything
// else runs inside the select server's loop: the first connect and the stop are queued with
// Execute(), so a stop that comes before the loop runs is still seen.
class OlaOutput::Sender {
public:
    Sender(DmxPatch patch, std::uint16_t rpcPort, ReportSink report,
           const std::atomic<std::uint64_t>& newest)
        : patch_(std::move(patch)), rpcPort_(rpcPort), report_(std::move(report)), newest_(newest),
          wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), wake_(wakeFd_.get()),
          server_(selectServerOptions()), connector_(&server_) {
        if (!wakeFd_) {
            report_("The lights on " + universesName(patch_) +
                    " are not driven: the DMX sender cannot start (" + std::strerror(errno) + ").");
            return;
        }
        wake_.SetOnData(ola::NewCallback(this, &Sender::onWake));
        server_.AddReadDescriptor(&wake_);
        server_.Execute(ola::NewSingleCallback(this, &Sender::connect));
    }
    ~Sender() {
        if (wakeFd_) {
            server_.RemoveReadDescriptor(&wake_);
        }
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool started() const { return wakeFd_.valid(); }

    // Any thread. Never blocks: an eventfd only refuses at a count no desk reaches.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_.get(), &one, sizeof one);
    }
    // Any thread.
    void stop() { server_.Execute(ola::NewSingleCallback(this, &Sender::onStop)); }

    void run() {
        server_.Run();
        connector_.CancelAll();
        // The last pattern (the dark one at the close) must still reach the lights, and the
        // slots held while the desk ran go to zero with it; all within one bounded wait, so
        // that an olad that reads nothing cannot hold the close.
        const MonoTime deadline = monotonicNow() + kGoodbyeWait;
        while (client_ && !lost_ && monotonicNow() < deadline) {
            sendNewest();
            const std::uint64_t newest = newest_.load(std::memory_order_acquire);
            if ((newest == 0 || sent_ == newest) && leaveAtZero()) {
                waitUntilOladHasReadAll(deadline);
                break;
            }
            server_.RunOnce(ola::TimeInterval(0, 10'000));
        }
        disconnect();
        if (retry_ != ola::thread::INVALID_TIMEOUT) {
            server_.RemoveTimeout(retry_);
        }
    }

private:
    void onStop() {
        stopping_ = true;
        server_.Terminate();
    }

    void onWake() {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_.get(), &count, sizeof count);
        sendNewest();
    }

    void sendNewest() {
        const std::uint64_t newest = newest_.load(std::memory_order_acquire);
        if (!client_ || newest == 0 || newest == sent_) {
            return;
        }
        patch_.render(static_cast<std::uint8_t>(newest & 0xff), frames_);
        if (send(frames_)) {
            sent_ = newest;
        } else if (resend_ == ola::thread::INVALID_TIMEOUT && client_ && !lost_) {
            resend_ = server_.RegisterSingleTimeout(
                kResendMilliseconds, ola::NewSingleCallback(this, &Sender::onResend));
        }
    }
    void onResend() {
        resend_ = ola::thread::INVALID_TIMEOUT;
        sendNewest();
    }

    // False when not every frame could go: olad is not reading (frozen, or slow) and the
    // socket has no room. The newest pattern goes once it has.
    bool send(const std::vector<DmxPatch::Frame>& frames) {
        for (std::size_t k = 0; k < frames.size(); ++k) {
            if (!client_ || lost_ || !roomForAFrame()) {
                return false;
            }
            buffer_.Set(frames[k].data(), DmxPatch::kSlots);
            // Without a completion callback OLA streams the frame: no reply to wait for.
            client_->SendDMX(patch_.universes()[k], buffer_, ola::client::SendDMXArgs());
        }
        lastSent_ = frames;
        return true;
    }

    // OLA answers a short write by closing the channel under its select server, which then
    // holds a descriptor it will not let go of; so a frame is only handed over when the socket
    // surely takes all of it. A quarter of the buffer leaves room for the kernel's own
    // bookkeeping of each segment.
    bool roomForAFrame() const {
        const int fd = socket_->WriteDescriptor();
        int queued = 0;
        int size = 0;
        socklen_t length = sizeof size;
        if (::ioctl(fd, SIOCOUTQ, &queued) != 0 ||
            ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) {
            return false;
        }
        return queued + kFrameBytes <= size / 4;
    }

    // A fixture in a stand-alone mode lights by itself, so the close zeroes the held slots too.
    // False while the socket has no room for it.
    bool leaveAtZero() {
        const std::vector<DmxPatch::Frame> zero(lastSent_.size(), DmxPatch::Frame{});
        return lastSent_ == zero || send(zero);
    }

    void connect() {
        retry_ = ola::thread::INVALID_TIMEOUT;
        if (stopping_) {
            return;
        }
        connector_.Connect(
            ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), rpcPort_),
            ola::TimeInterval(0, kConnectMilliseconds * 1000),
            ola::NewSingleCallback(this, &Sender::onConnected));
    }

    // The descriptor comes non-blocking: a frozen olad cannot hold a send either.
    void onConnected(int fd, int /*error*/) {
        if (fd < 0) {
            if (!stopping_) {
                sayOnce("The lights on " + universesName(patch_) +
                        " are not driven: olad does not answer on port " +
                        std::to_string(rpcPort_) +
                        "; start it (sudo service olad start, or olad -f as yourself) and the "
                        "desk connects by itself.");
                retryLater();
            }
            return;
        }
        auto socket = std::make_unique<ola::network::TCPSocket>(fd);
        if (stopping_) {
            socket->Close();
            return;
        }
        socket->SetNoDelay();
        auto client = std::make_unique<ola::client::OlaClient>(socket.get());
        server_.AddReadDescriptor(socket.get());
        if (!client->Setup()) {
            server_.RemoveReadDescriptor(socket.get());
            socket->Close();
            retryLater();
            return;
        }
        closeHandler_ = ola::NewSingleCallback(this, &Sender::onClosed);
        client->SetCloseHandler(closeHandler_);
        socket_ = std::move(socket);
        client_ = std::move(client);
        quiet_ = false;
        lost_ = false;
        sent_ = kNothingSent;
        lastSent_.clear();
        sendNewest();
    }

    // Called from inside the client's own read handling, so the teardown waits a turn.
    void onClosed() {
        closeHandler_ = nullptr; // a single-use callback deletes itself once it has run
        // A send that fails (olad frozen with the socket full) closes the channel too; nothing
        // more may go through it, or OLA runs the handler it has already used up once more.
        lost_ = true;
        server_.Execute(ola::NewSingleCallback(this, &Sender::onLost));
    }

    void onLost() {
        disconnect();
        if (stopping_) {
            return;
        }
        sayOnce("olad has gone away, so the lights on " + universesName(patch_) +
                " are no longer driven; the desk reconnects by itself when it is back.");
        retryLater();
    }

    // olad may take the end of the connection before the frames still in it, so the dark frame
    // of the close would be lost: ask olad something and close once it has answered, which it
    // does only after reading everything before the question.
    void waitUntilOladHasReadAll(MonoTime deadline) {
        if (!client_ || lost_ || !roomForAFrame()) {
            return;
        }
        answered_ = false;
        client_->FetchDMX(patch_.universes().front(),
                          ola::NewSingleCallback(this, &Sender::onAnswer));
        while (!answered_ && client_ && !lost_ && monotonicNow() < deadline) {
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
        if (resend_ != ola::thread::INVALID_TIMEOUT) {
            server_.RemoveTimeout(resend_);
            resend_ = ola::thread::INVALID_TIMEOUT;
        }
        client_->Stop();
        client_.reset();
        if (!socket_->ValidReadDescriptor()) {
            // OLA closed it itself (a failed write): the select server will not remove a closed
            // descriptor and may still look at it, so it must outlive the server.
            closedByOla_.push_back(std::move(socket_));
            return;
        }
        server_.RemoveReadDescriptor(socket_.get());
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

    const DmxPatch patch_;
    const std::uint16_t rpcPort_;
    const ReportSink report_;
    const std::atomic<std::uint64_t>& newest_;
    const UniqueFd wakeFd_;
    ola::io::UnmanagedFileDescriptor wake_;
    // Before the server, so they go after it (see disconnect()).
    std::vector<std::unique_ptr<ola::network::TCPSocket>> closedByOla_;
    ola::io::SelectServer server_;
    // After the server: it goes first, cancelling what it still has on the server.
    ola::network::TCPConnector connector_;
    std::unique_ptr<ola::network::TCPSocket> socket_;
    std::unique_ptr<ola::client::OlaClient> client_;
    ola::SingleUseCallback0<void>* closeHandler_ = nullptr; // ours until it runs
    std::vector<DmxPatch::Frame> frames_;
    std::vector<DmxPatch::Frame> lastSent_;
    ola::DmxBuffer buffer_;
    ola::thread::timeout_id retry_ = ola::thread::INVALID_TIMEOUT;
    ola::thread::timeout_id resend_ = ola::thread::INVALID_TIMEOUT;
    std::uint64_t sent_ = kNothingSent;
    bool quiet_ = false;
    bool answered_ = false;
    bool stopping_ = false;
    bool lost_ = false; // the connection closed; onLost takes it down on the next turn
};

OlaOutput::OlaOutput(DmxPatch patch, std::uint16_t rpcPort, ReportSink report)
    : sender_(std::make_unique<Sender>(std::move(patch), rpcPort, std::move(report), newest_)) {
    if (!sender_->started()) {
        return;
    }
    const AllSignalsBlocked blocked;
    thread_ = std::thread([sender = sender_.get()] { sender->run(); });
}

OlaOutput::~OlaOutput() {
    if (thread_.joinable()) {
        sender_->stop();
        thread_.join();
    }
}

void OlaOutput::PortOut(std::uint16_t port, std::uint8_t value) {
    assert(port == kLightPort);
    (void)port;
    if (!thread_.joinable()) {
        return;
    }
    ++writes_;
    newest_.store((writes_ << 8) | value, std::memory_order_release);
    sender_->wake();
}

} // namespace zrv
