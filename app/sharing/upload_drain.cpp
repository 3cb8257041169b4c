// Watching an upload's data connection through the kernel's view of it: the bytes not yet
// acknowledged (SIOCOUTQ) and the receive window the server last advertised (TCP_INFO).
#include "sharing/upload_drain.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace lw {

namespace {

constexpr int sendBuffer = 64 * 1024;
constexpr int segment = 1400;

} // namespace

void watchSending(int socket) {
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    ::setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
}

SendSide sendSide(int socket) {
    SendSide view;
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) == 0) view.unacked = queued;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        length >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
        view.window = long(info.tcpi_snd_wnd);
    }
    return view;
}

namespace {

// The server has closed its side (or the connection is gone); waits up to `ms` for it.
bool peerClosed(int socket, int ms) {
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

} // namespace

DrainEnd drainUpload(int socket, int stallSeconds, long long bytes, const std::function<bool()>& cancelled) {
    using clock = std::chrono::steady_clock;
    SendSide last = sendSide(socket);
    if (last.unacked < 0) {
        // Not a socket the kernel reports on: the end goes at once.
        ::shutdown(socket, SHUT_WR);
        return DrainEnd::PeerClosed;
    }
    long widest = last.window;
    auto lastProgress = clock::now();
    const clock::duration limit = std::chrono::seconds(stallSeconds + bytes / slowestBytesPerSecond);
    bool ended = false;
    for (;;) {
        if (cancelled()) return DrainEnd::Cancelled;
        if (peerClosed(socket, 100)) return DrainEnd::PeerClosed;
        const SendSide now = sendSide(socket);
        // Acknowledged bytes, or a window reopening as the server reads what it holds.
        if (moved(last, now)) lastProgress = clock::now();
        widest = std::max(widest, now.window);
        last = now;
        // The server stops announcing its window once the end has arrived; the end waits until
        // the window is at least half open again, or the kernel does not say.
        if (!ended && now.unacked == 0 && (now.window < 0 || 2 * now.window >= widest)) {
            ::shutdown(socket, SHUT_WR);
            ended = true;
        }
        if (clock::now() - lastProgress > limit) return DrainEnd::Stalled;
    }
}

} // namespace lw
