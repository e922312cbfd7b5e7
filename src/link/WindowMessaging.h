#pragma once

#include "EndpointLocation.h"
#include "Window.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zrv {

// The window with this title, if one is receiving: its endpoint socket exists and is bound.
// A socket file left behind by a program that died counts as no window.
std::optional<Window> FindWindow(std::string_view title);
std::optional<Window> FindWindow(std::string_view title, const EndpointLocation& location);

// How one posting went: taken into the window's queue, lost to a full queue (or a wait that ran
// out), or the window is gone (its program closed; a window found afresh may be there).
enum class Posted { Taken, QueueFull, Gone };

// One 12-byte datagram, waiting up to waitForRoom for room in the receiver's queue (not at all
// by default).
Posted TryPostMessage(const Window& window, std::uint32_t message, std::uint32_t wParam,
                      std::uint32_t lParam,
                      std::chrono::milliseconds waitForRoom = std::chrono::milliseconds(0));

// One 12-byte datagram, sent without waiting; what becomes of it is not looked at.
// If the receiver's queue is full the message is lost: the sender must never stall.
// (Linux queues at most net.unix.max_dgram_qlen datagrams per receiver, often only 10.)
void PostMessage(const Window& window, std::uint32_t message, std::uint32_t wParam,
                 std::uint32_t lParam);

// The same datagram, but waits up to timeout for room in the receiver's queue, for senders
// that may wait and must not lose a message in a burst. True when it was sent.
bool PostMessageWaiting(const Window& window, std::uint32_t message, std::uint32_t wParam,
                        std::uint32_t lParam, std::chrono::milliseconds timeout);

// Any datagram, as TryPostMessage sends its 12 bytes.
Posted TryPostDatagram(const Window& window, std::span<const std::byte> bytes,
                       std::chrono::milliseconds waitForRoom = std::chrono::milliseconds(0));

// Any datagram, as PostMessage and PostMessageWaiting send theirs: without waiting (true when
// the receiver took it), or waiting up to timeout for room.
bool PostDatagram(const Window& window, std::span<const std::byte> bytes);
bool PostDatagramWaiting(const Window& window, std::span<const std::byte> bytes,
                         std::chrono::milliseconds timeout);

} // namespace zrv
