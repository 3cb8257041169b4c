// The FTP client the sharing window drives: commands run asynchronously, progress comes back
// as states 1 to 12 on the window's thread, a completed reply is read in chunks.
#pragma once

#include "sharing/sharing_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <utility>

namespace lw {

// States reported through StateChanged.
namespace ftpstate {
constexpr int resolving = 1, resolved = 2, connecting = 3, connected = 4, requesting = 5, sending = 6, receiving = 7,
              received = 8, closing = 9, closed = 10, error = 11, completed = 12;
}

// Error codes reported with state 11.
namespace ftperror {
constexpr int timeout = 12002;
constexpr int serverReply = 12003; // the server refused; ResponseInfo holds its reply
constexpr int local = 12004;       // a local file, or a command that cannot be sent
constexpr int hostNotFound = 12007;
constexpr int loginRefused = 12014;
constexpr int cannotConnect = 12029;
constexpr int connectionLost = 12030;
constexpr int tls = 12157;
constexpr int quiet = 87; // reported without a message
} // namespace ftperror

// What an error code means, in plain words and without a full stop ("The server could not be
// reached"); the reason a report gives when it names no other.
QString ftpErrorReason(int code);

class FtpTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Log-on values, read when a command opens a new connection.
    QString RemoteHost;
    QString UserName;
    QString Password;
    // Seconds without progress before a command fails: no reply to a command, no byte moved.
    int RequestTimeout = 40;
    TlsMode Tls = TlsMode::Required;
    QString CaFile;

    // Starts a command ("DIR", "CD \"x\"", "CDUP", "MKDIR \"x\"", "RMDIR \"x\"", "DELETE \"x\"",
    // "RENAME \"a\" \"b\"", "SIZE \"x\"", "PUT \"local\" \"remote\"", "CLOSE").
    virtual void Execute(const QString& command) = 0;
    // Ends whatever runs, silently, and drops the connection; not busy afterwards. The next
    // command reconnects into the folder the connection was in.
    virtual void Cancel() = 0;
    // The next command starts a new log-on: a new connection, in the account's start folder.
    void StartOver() { startOver_ = true; }
    bool StillExecuting() const { return busy_; }
    // Whether the connection of the last command that reached the server is encrypted (TLS).
    bool Encrypted() const { return encrypted_; }

    int ResponseCode() const { return responseCode_; }
    QString ResponseInfo() const { return responseInfo_; }
    // The last error in plain words, without a full stop: shown first, the code and the
    // information after it.
    QString ResponseReason() const { return responseReason_; }
    // Up to `size` characters of the completed reply; empty once it has all been read.
    QString GetChunk(int size);

signals:
    void StateChanged(int state);
    // Emitted when a command has ended (after its last StateChanged) or was cancelled.
    void idle();

protected:
    // For implementations, on the window's thread.
    void setBusy() { busy_ = true; }
    void reportState(int state) { emit StateChanged(state); }
    void setEncrypted(bool encrypted) { encrypted_ = encrypted; }
    // Whether a new log-on was asked for since the last command; asking clears it.
    bool takeStartOver() { return std::exchange(startOver_, false); }
    // The command ended: its reply (state 12) or its error (state 11), then idle.
    void complete(const QString& reply);
    void fail(int code, const QString& info, const QString& reason = QString());
    void endQuietly();

private:
    void finish();

    bool busy_ = false;
    bool encrypted_ = false;
    bool startOver_ = true;
    int responseCode_ = 0;
    QString responseInfo_;
    QString responseReason_;
    QString reply_;
    qsizetype replyRead_ = 0;
};

} // namespace lw
