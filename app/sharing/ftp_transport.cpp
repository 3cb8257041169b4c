// The parts of the FTP client every implementation shares: the busy flag, the reply read in
// chunks and the order of the final notifications.
#include "sharing/ftp_transport.h"

#include "core/sharingrules.h"

namespace lw {

QString FtpTransport::GetChunk(int size) {
    const QString chunk = reply_.mid(replyRead_, size);
    replyRead_ += chunk.size();
    return chunk;
}

void FtpTransport::complete(const QString& reply) {
    reply_ = reply;
    replyRead_ = 0;
    // Still busy while the window reads the reply, as a waiting handler expects.
    emit StateChanged(ftpstate::completed);
    finish();
}

void FtpTransport::fail(int code, const QString& info) {
    responseCode_ = code;
    // A server may echo the password in its refusal; what the window shows never holds it.
    responseInfo_ = sharing::masked(info, Password);
    reply_.clear();
    replyRead_ = 0;
    emit StateChanged(ftpstate::error);
    finish();
}

void FtpTransport::endQuietly() {
    finish();
}

void FtpTransport::finish() {
    busy_ = false;
    emit idle();
}

} // namespace lw
