// A connection that sends a large body (an upload's data connection, a mail's message) seen
// through the kernel: progress is read from the socket itself, so a slow server is told from a
// dead one. And the end of an upload's data connection: the client has written every byte, and
// the server may still be taking them in over a slow link.
#pragma once

#include <functional>

namespace lw {

// A connection that sends a large body: a small send buffer, so the bytes counted as sent are
// close to those the peer has taken, and segments of a usual network's size, so the peer's
// receive window opens in small steps as it reads, which shows its progress even over a link
// with huge segments (the local one).
void watchSending(int socket);

// What the kernel knows of a connection's sending side.
struct SendSide {
    long unacked = -1; // bytes sent but not acknowledged, or not sent yet
    long window = -1;  // the peer's advertised receive window; -1 when the kernel does not say
};
SendSide sendSide(int socket);
// The peer took something since `before` was seen: bytes acknowledged, or its window opening.
inline bool moved(const SendSide& before, const SendSide& now) {
    return (now.unacked >= 0 && now.unacked < before.unacked) || now.window > before.window;
}

// The slowest link worth serving: a peer is given a second for every this many bytes it may hold
// unread, where its reading cannot be seen.
constexpr long long slowestBytesPerSecond = 8192;

enum class DrainEnd { PeerClosed, Stalled, Cancelled };

// Waits until the server has acknowledged every byte and emptied most of its receive buffer,
// sends the end of the data, and waits for the server to close its side. What the network and
// the server buffer cannot be seen being read, so the server has `stallSeconds` plus one second
// for every 8 KiB of the `bytes` sent (the slowest link worth serving) without any visible
// progress; acknowledged bytes or a reopening receive window start the count again.
DrainEnd drainUpload(int socket, int stallSeconds, long long bytes, const std::function<bool()>& cancelled);

} // namespace lw
