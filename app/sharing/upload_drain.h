// The end of an upload's data connection: the client has written every byte, and the server
// may still be taking them in over a slow link. Progress is read from the socket itself, so a
// slow server is told from a dead one.
#pragma once

#include <functional>

namespace lw {

enum class DrainEnd { PeerClosed, Stalled, Cancelled };

// Waits until the server has acknowledged every byte and emptied most of its receive buffer,
// sends the end of the data, and waits for the server to close its side. What the network and
// the server buffer cannot be seen being read, so the server has `stallSeconds` plus one second
// for every 8 KiB of the `bytes` sent (the slowest link worth serving) without any visible
// progress; acknowledged bytes or a reopening receive window start the count again.
DrainEnd drainUpload(int socket, int stallSeconds, long long bytes, const std::function<bool()>& cancelled);

} // namespace lw
