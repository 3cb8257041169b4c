// The end of an upload's data connection: the client has written every byte, and the server
// may still be taking them in over a slow link. Progress is read from the socket itself, so a
// slow server is told from a dead one.
#pragma once

#include <chrono>
#include <functional>

namespace lw {

enum class DrainEnd { PeerClosed, Stalled, Cancelled };

// Waits until the server has acknowledged every byte and emptied most of its receive buffer,
// sends the end of the data, and waits for the server to close its side. Stalled when neither
// the acknowledged bytes nor the server's receive window moved for `stallSeconds`; after the end
// is sent the server has that long plus as long as the data has taken since `dataStart`.
DrainEnd drainUpload(int socket, int stallSeconds, std::chrono::steady_clock::time_point dataStart,
                     const std::function<bool()>& cancelled);

} // namespace lw
