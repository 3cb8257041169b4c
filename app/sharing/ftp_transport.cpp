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

QString ftpErrorReason(int code) {
    switch (code) {
    case ftperror::timeout: return QStringLiteral("The server did not answer in time");
    case ftperror::serverReply: return QStringLiteral("The server refused the command");
    case ftperror::local: return QStringLiteral("The command could not be carried out");
    case ftperror::hostNotFound: return QStringLiteral("The server's name could not be found");
    case ftperror::loginRefused: return QStringLiteral("The server refused the user name or password");
    case ftperror::cannotConnect: return QStringLiteral("The server could not be reached");
    case ftperror::connectionLost: return QStringLiteral("The server closed the connection");
    case ftperror::tls: return QStringLiteral("The secure connection to the server failed");
    default: return QStringLiteral("The transfer failed");
    }
}

void FtpTransport::fail(int code, const QString& info, const QString& reason) {
    responseCode_ = code;
    // A server may echo the password in its refusal; what the window shows never holds it.
    responseInfo_ = sharing::masked(info, Password);
    responseReason_ = sharing::masked(reason.isEmpty() ? ftpErrorReason(code) : reason, Password);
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
