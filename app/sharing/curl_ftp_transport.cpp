// libcurl behind the FTP client: each command is one transfer (listing, upload, or a check of
// a folder) or a list of raw commands, on a handle that keeps its connection until cancelled.
// The connection states come from libcurl's callbacks as the connection is made: the host is
// looked up before the transfer starts, the socket is created once the address is known, and
// the request waits until the server has greeted and accepted the log-on.
// A file goes up under a temporary name and is renamed to its own once the server has confirmed
// that it holds every byte; a failed or cancelled upload deletes the temporary, so nothing
// half-sent ever carries the kit's name.
#include "sharing/curl_ftp_transport.h"

#include "core/ftplisting.h"
#include "core/sharingrules.h"
#include "sharing/curl_session.h"
#include "sharing/upload_drain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

// The state "Connected" comes from the callback libcurl makes once a connection is ready.
#if LIBCURL_VERSION_NUM < 0x075000
#error "libcurl 7.80 or later is needed (CURLOPT_PREREQFUNCTION)"
#endif

namespace lw {

namespace {

struct LogOn {
    QString host, user, password, caFile;
    int timeout = 40;
    TlsMode tls = TlsMode::Required;
};

struct Job {
    quint64 generation = 0;
    QString command;
    LogOn logOn;
    bool fresh = false; // a new log-on: a new connection in the account's start folder
};

struct Outcome {
    Outcome(bool ok_, int code_, QString text_, QString reason_ = QString())
        : ok(ok_), code(code_), text(std::move(text_)), reason(std::move(reason_)) {}
    bool ok = false;
    int code = 0;
    QString text;   // the reply, or the error's information
    QString reason; // an error's plain reason, when the code's own does not say enough
};

// Cleaning up after a failed upload never holds the program up for long.
constexpr long cleanupSeconds = 5;
// How long a failed upload's control connection is given to deliver a reply the server sent as
// it broke the data connection off.
constexpr int lastReplyMs = 500;

using Clock = std::chrono::steady_clock;

// A whole reply line that refuses: "4xx " or "5xx ".
bool refusing(const QString& line) {
    return line.size() >= 4 && (line[0] == QLatin1Char('4') || line[0] == QLatin1Char('5')) && line[1].isDigit() &&
           line[2].isDigit() && line[3] == QLatin1Char(' ');
}

int errorCode(CURLcode result) {
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT: return ftperror::timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_URL_MALFORMAT: return ftperror::hostNotFound;
    case CURLE_COULDNT_CONNECT: return ftperror::cannotConnect;
    case CURLE_LOGIN_DENIED: return ftperror::loginRefused;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY: return ftperror::connectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return ftperror::tls;
    case CURLE_READ_ERROR: return ftperror::local;
    default: return ftperror::serverReply;
    }
}

} // namespace

class CurlFtpTransport::Worker {
public:
    explicit Worker(CurlFtpTransport* owner) : owner_(owner) {
        initCurl();
        thread_ = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            live_ = 0;
        }
        wake_.notify_all();
        thread_.join();
        dropHandle();
    }

    void push(Job job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    // Jobs of older generations stop as soon as libcurl lets them.
    void setLive(quint64 generation) { live_ = generation; }

private:
    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job.generation != live_) continue;
            if (job.fresh) {
                // A new log-on: the connection and its folder start afresh.
                dropHandle();
                folder_.clear();
            } else if (job.generation != handleGeneration_) {
                // After a cancel the next command reconnects, into the folder it was in.
                dropHandle();
            }
            handleGeneration_ = job.generation;
            const Outcome outcome = perform(job);
            post([owner = owner_, generation = job.generation, outcome] {
                owner->deliverResult(generation, outcome.ok, outcome.code, outcome.text, outcome.reason);
            });
        }
    }

    template <class F>
    void post(F call) {
        QMetaObject::invokeMethod(owner_, std::move(call), Qt::QueuedConnection);
    }
    void state(const Job& job, int s) {
        if (cleaning_) return;
        post([owner = owner_, generation = job.generation, s] { owner->deliverState(generation, s); });
    }

    // Ends the connection. The remote folder is kept: the next command reconnects to it, so no
    // command ever lands in a folder the user did not choose.
    void dropHandle() {
        // Cleaning up an idle connection says QUIT to the server; a server slow to answer it
        // does not hold up the window closing.
        if (curl_) {
            curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, 2L);
            curl_easy_cleanup(curl_);
        }
        curl_ = nullptr;
        connected_ = false;
    }
    bool cancelled() const { return job_ && job_->generation != live_; }

    Outcome perform(const Job& job) {
        const std::optional<sharing::FtpCommand> command = sharing::parseFtpCommand(job.command);
        if (!sharing::safeLine(job.command) || !command)
            return {false, ftperror::local, QStringLiteral("The command cannot be sent: ") + job.command.simplified()};
        const QString& verb = command->verb;
        const QStringList& words = command->words;
        if (verb == QLatin1String("CLOSE")) {
            state(job, ftpstate::closing);
            dropHandle();
            folder_.clear();
            state(job, ftpstate::closed);
            return {true, 0, QString()};
        }
        const QString host = job.logOn.host.trimmed();
        if (host.isEmpty() || host.contains(QRegularExpression(QStringLiteral("[/@?#\\s\\\\]"))))
            return {false, ftperror::hostNotFound, QStringLiteral("Not a server name: ") + host};
        base_ = QStringLiteral("ftp://") + host + QLatin1Char('/');

        if (!curl_) {
            curl_ = curl_easy_init();
            if (!curl_) return {false, ftperror::local, QStringLiteral("The FTP client could not start.")};
        }
        job_ = &job;
        connectionReported_ = 0;
        requestReported_ = false;

        if (verb == QLatin1String("DIR")) return list(job);
        if (verb == QLatin1String("CD") && words.size() == 1)
            return changeFolder(job, sharing::remotePath(folder(), words[0]));
        if (verb == QLatin1String("CDUP")) return changeFolder(job, sharing::remoteParent(folder()));
        if (verb == QLatin1String("MKDIR") && words.size() == 1)
            return raw(job, {QStringLiteral("MKD ") + path(words[0])});
        if (verb == QLatin1String("RMDIR") && words.size() == 1) {
            QString name = words[0];
            if (name.endsWith(QLatin1Char('/'))) name.chop(1);
            return raw(job, {QStringLiteral("RMD ") + path(name)});
        }
        if (verb == QLatin1String("DELETE") && words.size() == 1)
            return raw(job, {QStringLiteral("DELE ") + path(words[0])});
        if (verb == QLatin1String("RENAME") && words.size() == 2)
            return raw(job, {QStringLiteral("RNFR ") + path(words[0]), QStringLiteral("RNTO ") + path(words[1])});
        if (verb == QLatin1String("SIZE") && words.size() == 1) return size(job, words[0]);
        if (verb == QLatin1String("PUT") && words.size() == 2) return put(job, words[0], words[1]);
        return {false, ftperror::local, QStringLiteral("Unknown command: ") + verb};
    }

    // The remote folder; "/" until the log-on has told where it starts.
    QString folder() const { return folder_.isEmpty() ? QStringLiteral("/") : folder_; }
    QString path(const QString& name) const { return name.isEmpty() ? QString() : sharing::remotePath(folder(), name); }

    static std::string_view view(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }
    static QString serverListing(const std::string& listing) {
        return QString::fromUtf8(listing.data(), qsizetype(listing.size()));
    }
    // A listing has this long in all, whatever trickles in.
    static int listingSeconds(const Job& job) { return 2 * job.logOn.timeout; }

    static QByteArray escaped(const QString& part) { return QUrl::toPercentEncoding(part); }
    // Absolute folder and file addresses ("%2F" makes the path absolute); the start folder,
    // before the log-on has named it, is the account's own ("ftp://host/").
    QByteArray folderUrl(const QString& dir) const {
        QByteArray url = base_.toUtf8();
        if (dir.isEmpty()) return url;
        url += "%2F";
        const QStringList parts = dir.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& part : parts) url += escaped(part) + '/';
        return url;
    }
    QByteArray fileUrl(const QString& name) const {
        QByteArray url = folderUrl(folder());
        return url + escaped(name);
    }

    void prepare(const Job& job, const QByteArray& url) {
        curl_easy_reset(curl_);
        url_ = url;
        replies_.clear();
        body_.clear();
        error_[0] = '\0';
        const LogOn& l = job.logOn;
        user_ = l.user.toUtf8();
        password_ = l.password.toUtf8();
        caFile_ = QFile::encodeName(l.caFile);
        curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl_, CURLOPT_USERNAME, user_.constData());
        curl_easy_setopt(curl_, CURLOPT_PASSWORD, password_.constData());
        setConnection(curl_, l.tls, caFile_, l.timeout);
        curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
        curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Worker::progress);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Worker::header);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Worker::body);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, &Worker::socketMade);
        curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, this);
        curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, &Worker::beforeRequest);
        curl_easy_setopt(curl_, CURLOPT_PREREQDATA, this);
        curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, &Worker::closeSocket);
        curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, this);
        requestStarted_ = false;
        socketMade_ = false;
        dataSocket_ = -1;
        listing_ = false;
        listingTooLarge_ = false;
        listingTooSlow_ = false;
        uploading_ = false;
        uploadRead_ = false;
        uploadStalled_ = false;
        unconfirmedSeconds_ = 0;
        uploadedBytes_ = 0;
        uploadLength_ = 0;
        lastReply_.clear();
    }

    // One transfer; a handle without a connection starts by looking the host up.
    CURLcode transfer() {
        if (!connected_) reachConnectionState(ftpstate::resolving);
        return curl_easy_perform(curl_);
    }

    // Reports the connection states up to `s` that this command has not reported yet, in order.
    void reachConnectionState(int s) {
        while (connectionReported_ < s) state(*job_, ++connectionReported_);
    }

    Outcome finish(const Job& job, CURLcode result, const QString& reply = QString()) {
        if (result != CURLE_OK && (listingTooLarge_ || listingTooSlow_ || uploadStalled_)) {
            // Ended by this client's own limits: the connection is in no known state.
            dropHandle();
            if (listingTooLarge_)
                return {false, ftperror::serverReply,
                        QStringLiteral("more than %1 bytes").arg(ftplisting::maxReplyBytes),
                        QStringLiteral("The folder listing is too large")};
            if (listingTooSlow_)
                return {false, ftperror::timeout, QString(),
                        QStringLiteral("The folder listing did not arrive within %1 seconds").arg(listingSeconds(job))};
            return {false, ftperror::timeout, QString(), noProgress(job)};
        }
        if (result == CURLE_OK) {
            if (folder_.isEmpty()) {
                // The log-on's listing: the folder the server started the account in.
                char* entry = nullptr;
                curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
                folder_ = sharing::remotePath(QStringLiteral("/"), entry ? QString::fromUtf8(entry) : QString());
            }
            state(job, ftpstate::receiving);
            state(job, ftpstate::received);
            return {true, 0, reply};
        }
        // A command that failed leaves no trusted connection behind.
        const int code = errorCode(result);
        QString info = lastRefusal();
        if (info.isEmpty() || code == ftperror::connectionLost || code == ftperror::timeout || code == ftperror::tls)
            info = QString::fromUtf8(error_[0] ? error_ : curl_easy_strerror(result)) +
                   (info.isEmpty() ? QString() : QStringLiteral(" (") + info + QLatin1Char(')'));
        if (code != ftperror::serverReply && code != ftperror::local) dropHandle();
        return {false, code, info};
    }

    // The server's last refusing reply (4xx or 5xx), if any.
    QString lastRefusal() const {
        for (auto it = replies_.crbegin(); it != replies_.crend(); ++it) {
            if (it->size() >= 3 && (it->at(0) == QLatin1Char('4') || it->at(0) == QLatin1Char('5'))) return *it;
        }
        return QString();
    }

    // A listing's bytes are taken as they came off the network: libcurl turns line ends of
    // ASCII transfers (listings always are) into LF, a lone CR included, which would cut a name
    // short. Its debug callback sees the data before that.
    void prepareListing(const Job& job, const QByteArray& url) {
        prepare(job, url);
        listing_ = true;
        listingDeadline_ = Clock::now() + std::chrono::seconds(listingSeconds(job));
        curl_easy_setopt(curl_, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl_, CURLOPT_DEBUGFUNCTION, &Worker::debug);
        curl_easy_setopt(curl_, CURLOPT_DEBUGDATA, this);
    }

    Outcome list(const Job& job) {
        const QString dir = folder_;
        if (!noMlsd_) {
            prepareListing(job, folderUrl(dir));
            curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, "MLSD");
            const CURLcode result = transfer();
            if (result == CURLE_OK) return finish(job, result, serverListing(ftplisting::fromMlsd(view(body_))));
            const QString refusal = lastRefusal();
            if (!refusal.startsWith(QLatin1String("500")) && !refusal.startsWith(QLatin1String("502")))
                return finish(job, result);
            noMlsd_ = true;
        }
        prepareListing(job, folderUrl(dir));
        const CURLcode result = transfer();
        return finish(job, result, serverListing(ftplisting::fromList(view(body_))));
    }

    Outcome changeFolder(const Job& job, const QString& dir) {
        prepare(job, folderUrl(dir));
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        const CURLcode result = transfer();
        if (result == CURLE_OK) folder_ = dir;
        return finish(job, result);
    }

    // Raw commands in the current folder, without a transfer.
    CURLcode quote(const Job& job, const QStringList& commands) {
        prepare(job, folderUrl(folder()));
        curl_slist* list = nullptr;
        for (const QString& command : commands) list = curl_slist_append(list, command.toUtf8().constData());
        curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        const CURLcode result = transfer();
        curl_slist_free_all(list);
        return result;
    }
    Outcome raw(const Job& job, const QStringList& commands) { return finish(job, quote(job, commands)); }

    // The size a "SIZE" just answered; `reply` gets the answer's line. Only "213 " and digits
    // that fit in 63 bits are a size.
    std::optional<qint64> sizeReplied(QString* reply = nullptr) const {
        for (auto it = replies_.crbegin(); it != replies_.crend(); ++it) {
            if (!it->startsWith(QLatin1String("213"))) continue;
            if (reply) *reply = *it;
            return it->startsWith(QLatin1String("213 ")) ? sharing::sizeReply(it->mid(4)) : std::nullopt;
        }
        return std::nullopt;
    }
    // Servers give sizes in binary mode only.
    QStringList sizeCommands(const QString& name) const {
        return {QStringLiteral("TYPE I"), QStringLiteral("SIZE ") + path(name)};
    }

    Outcome size(const Job& job, const QString& name) {
        Outcome outcome = raw(job, sizeCommands(name));
        if (!outcome.ok) return outcome;
        if (const std::optional<qint64> bytes = sizeReplied()) return {true, 0, QString::number(*bytes)};
        return {false, ftperror::serverReply, QString(), QStringLiteral("The server gave no valid size for ") + name};
    }

    Outcome put(const Job& job, const QString& local, const QString& remote) {
        if (remote.isEmpty() || remote.contains(QLatin1Char('/')))
            return {false, ftperror::local, QStringLiteral("Not a file name: ") + remote};
        std::FILE* file = std::fopen(QFile::encodeName(local).constData(), "rb");
        if (!file) return {false, ftperror::local, QStringLiteral("Cannot read ") + local};
        std::fseek(file, 0, SEEK_END);
        const long length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        // One substitution pass: a '%' in the kit's name stays as it is.
        const QString temporary =
            QStringLiteral(".%1.%2.part")
                .arg(remote, QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        prepare(job, fileUrl(temporary));
        curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &Worker::upload);
        curl_easy_setopt(curl_, CURLOPT_READDATA, this);
        curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, curl_off_t(length));
        upload_ = file;
        uploadLength_ = curl_off_t(length);
        const CURLcode result = transfer();
        const bool readError = std::ferror(file);
        std::fclose(file);
        upload_ = nullptr;
        const bool started = uploading_;
        Outcome outcome = result == CURLE_OK && readError
                              ? Outcome{false, ftperror::local, QStringLiteral("Cannot read ") + local}
                          : result == CURLE_OK ? confirm(job, temporary, remote, length)
                                               : uploadFailure(job, result, started);
        if (!outcome.ok) removeTemporary(job, temporary);
        return outcome;
    }

    // Why an upload's transfer failed: the server's own refusal when it gave one as it broke the
    // upload off, else this client's reason.
    Outcome uploadFailure(const Job& job, CURLcode result, bool started) {
        const QString refusal = lastReply_;
        const bool stalled = uploadStalled_;
        const int waited = unconfirmedSeconds_;
        Outcome outcome = finish(job, result);
        if (!refusal.isEmpty()) {
            // The connection went with the refusal.
            dropHandle();
            return {false, ftperror::serverReply, refusal, QStringLiteral("The server refused the upload")};
        }
        if (stalled) {
            outcome.reason =
                QStringLiteral("The server did not confirm the upload in the %1 seconds after its last byte was sent")
                    .arg(waited);
        } else if (outcome.code == ftperror::timeout && started) {
            // This client's reason says it all; the library's own line adds nothing.
            outcome.reason = noProgress(job);
            outcome.text.clear();
        } else if (outcome.code == ftperror::connectionLost && outcome.reason.isEmpty()) {
            outcome.reason = QStringLiteral("The server closed the connection during the upload");
        }
        return outcome;
    }

    // A transfer the server called complete: the file is sent only when the server holds every
    // byte of it, and then it takes its own name.
    Outcome confirm(const Job& job, const QString& temporary, const QString& remote, long length) {
        const QString unknown = QStringLiteral("The server could not confirm the size of the upload");
        CURLcode result = quote(job, sizeCommands(temporary));
        if (result != CURLE_OK) {
            Outcome outcome = finish(job, result);
            outcome.reason = unknown;
            return outcome;
        }
        QString reply;
        const std::optional<qint64> held = sizeReplied(&reply);
        if (!held) return {false, ftperror::serverReply, reply, unknown};
        if (*held != length)
            return {false, ftperror::serverReply, QString(),
                    QStringLiteral("The server holds %1 of the file's %2 bytes").arg(*held).arg(length)};
        result = quote(job, {QStringLiteral("RNFR ") + path(temporary), QStringLiteral("RNTO ") + path(remote)});
        return finish(job, result);
    }

    static QString noProgress(const Job& job) {
        return QStringLiteral("The upload made no progress for %1 seconds").arg(job.logOn.timeout);
    }

    // Deletes what a failed or cancelled upload left, on this connection or a new one, briefly
    // and silently; runs even when the command was cancelled.
    void removeTemporary(const Job& job, const QString& temporary) {
        if (!curl_) curl_ = curl_easy_init();
        if (!curl_) return;
        cleaning_ = true;
        Job brief = job;
        brief.logOn.timeout = int(std::min<long>(cleanupSeconds, job.logOn.timeout));
        prepare(brief, folderUrl(folder()));
        curl_easy_setopt(curl_, CURLOPT_TIMEOUT, cleanupSeconds);
        curl_slist* list = curl_slist_append(nullptr, (QStringLiteral("DELE ") + path(temporary)).toUtf8().constData());
        curl_easy_setopt(curl_, CURLOPT_QUOTE, list);
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        // A refused DELE (nothing was created) leaves a good connection; anything else does not.
        const CURLcode result = transfer();
        if (result != CURLE_OK && result != CURLE_QUOTE_ERROR) dropHandle();
        curl_slist_free_all(list);
        cleaning_ = false;
    }

    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* worker = static_cast<Worker*>(self);
        if (worker->cleaning_) return 0;
        if (worker->cancelled() || worker->uploadStalled_ || worker->listingTooLarge_) return 1;
        if (worker->listing_ && Clock::now() > worker->listingDeadline_) {
            worker->listingTooSlow_ = true;
            return 1;
        }
        return 0;
    }
    // A listing's data as received, before libcurl's line-end conversion; bounded in size.
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        auto* worker = static_cast<Worker*>(self);
        if (type != CURLINFO_DATA_IN || !worker->listing_ || worker->listingTooLarge_) return 0;
        if (std::size_t(worker->body_.size()) + size > ftplisting::maxReplyBytes) {
            worker->listingTooLarge_ = true;
            return 0;
        }
        worker->body_.append(data, qsizetype(size));
        return 0;
    }
    static size_t header(char* data, size_t size, size_t count, void* self) {
        auto* worker = static_cast<Worker*>(self);
        // Only the last replies are looked at; a server that talks without end holds no more.
        if (worker->replies_.size() >= 64) worker->replies_.removeFirst();
        const QString reply = QString::fromUtf8(data, qsizetype(size * count)).trimmed();
        worker->replies_ << reply;
        // A refusal once the file's bytes have started answers the upload itself.
        if (worker->uploading_ && refusing(reply)) worker->lastReply_ = reply;
        return size * count;
    }
    // Listings are read in the debug callback; here a listing past its limit is stopped.
    static size_t body(char*, size_t size, size_t count, void* self) {
        auto* worker = static_cast<Worker*>(self);
        return worker->listingTooLarge_ || worker->listingTooSlow_ ? 0 : size * count;
    }
    // A socket before this transfer's request is the control connection: the address is known
    // and the connection is being made. (The data connections come after the request.)
    static int socketMade(void* self, curl_socket_t socket, curlsocktype purpose) {
        auto* worker = static_cast<Worker*>(self);
        if (purpose == CURLSOCKTYPE_IPCXN && !worker->requestStarted_) {
            worker->socketMade_ = true;
            worker->controlSocket_ = socket;
            worker->reachConnectionState(ftpstate::connecting);
        } else if (worker->upload_) {
            worker->dataSocket_ = socket;
            watchSending(socket);
        }
        return CURL_SOCKOPT_OK;
    }
    // The upload's data connection, once every byte is written, stays open until the server
    // has taken them (upload_drain): libcurl would otherwise give the server's final reply only
    // RequestTimeout, however much the network still held.
    static int closeSocket(void* self, curl_socket_t socket) {
        auto* worker = static_cast<Worker*>(self);
        if (socket == worker->dataSocket_ && worker->uploadRead_ && !worker->cancelled()) {
            const auto start = Clock::now();
            const DrainEnd end = drainUpload(socket, worker->job_->logOn.timeout, worker->uploadLength_,
                                             [worker] { return worker->cancelled(); });
            if (end == DrainEnd::Stalled) {
                worker->uploadStalled_ = true;
                worker->unconfirmedSeconds_ =
                    int(std::lround(std::chrono::duration<double>(Clock::now() - start).count()));
            }
        }
        if (socket == worker->dataSocket_) worker->dataSocket_ = -1;
        if (socket == worker->controlSocket_) {
            // An upload that failed closes its control connection unread: a server that broke
            // the upload off may have said why there.
            if (worker->upload_ && worker->uploading_ && !worker->cancelled() && !worker->tlsControl_) {
                const QString refusal = unreadRefusal(socket, worker->uploadStalled_ ? 0 : lastReplyMs);
                if (!refusal.isEmpty()) worker->lastReply_ = refusal;
            }
            worker->controlSocket_ = -1;
        }
        return ::close(socket);
    }

    // The last reply line waiting on a control connection, when it refuses (4xx or 5xx); waits
    // up to `ms` for it to arrive, reads no more than a few KiB.
    static QString unreadRefusal(curl_socket_t socket, int ms) {
        QByteArray pending;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd p{socket, POLLIN, 0};
            if (::poll(&p, 1, int(std::max<long long>(0, left.count()))) <= 0) break;
            char buffer[1024];
            const ssize_t got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) break;
            pending.append(buffer, qsizetype(got));
            if (pending.size() >= 4096 || pending.endsWith('\n')) break;
        }
        QString refusal;
        for (const QByteArray& raw : pending.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const bool reply = line.size() >= 4 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() &&
                               line[3] == QLatin1Char(' ');
            if (reply) refusal = refusing(line) ? line : QString();
        }
        return sharing::headerSafe(refusal) ? refusal : QString();
    }
    // Called once the server has greeted and accepted the log-on, or on a kept connection.
    static int beforeRequest(void* self, char*, char*, int, int) {
        auto* worker = static_cast<Worker*>(self);
        worker->requestStarted_ = true;
        if (worker->socketMade_ || !worker->connected_) worker->reachConnectionState(ftpstate::connected);
        worker->connected_ = true;
        curl_tlssessioninfo* tls = nullptr;
        curl_easy_getinfo(worker->curl_, CURLINFO_TLS_SSL_PTR, &tls);
        worker->tlsControl_ = tls && tls->internals;
        worker->post([owner = worker->owner_, on = worker->tlsControl_] { owner->setEncrypted(on); });
        if (!worker->requestReported_) {
            worker->requestReported_ = true;
            worker->state(*worker->job_, ftpstate::requesting);
        }
        return CURL_PREREQFUNC_OK;
    }
    // The file's bytes once the server has taken the upload command.
    static size_t upload(char* data, size_t size, size_t count, void* self) {
        auto* worker = static_cast<Worker*>(self);
        if (!worker->uploading_) {
            worker->uploading_ = true;
            worker->state(*worker->job_, ftpstate::sending);
        }
        const size_t read = std::fread(data, size, count, worker->upload_);
        // libcurl asks for no more than the file's length once it has that many.
        worker->uploadedBytes_ += curl_off_t(read * size);
        if (std::feof(worker->upload_) || worker->uploadedBytes_ >= worker->uploadLength_) worker->uploadRead_ = true;
        return read;
    }

    CurlFtpTransport* owner_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<quint64> live_{1};

    // Worker thread only.
    CURL* curl_ = nullptr;
    bool connected_ = false; // the handle holds a logged-on connection
    quint64 handleGeneration_ = 0;
    const Job* job_ = nullptr;
    // This command's states: the last of 1 to 4 reported, and whether 5 was.
    int connectionReported_ = 0;
    bool requestReported_ = false;
    // This transfer's: its request has begun, it made a control connection.
    bool requestStarted_ = false;
    bool socketMade_ = false;
    std::FILE* upload_ = nullptr;
    bool uploading_ = false;  // the file's bytes have started
    bool uploadRead_ = false; // every byte has been handed to libcurl
    bool uploadStalled_ = false;
    int unconfirmedSeconds_ = 0; // how long the stalled upload's end was waited for
    curl_off_t uploadedBytes_ = 0, uploadLength_ = 0;
    curl_socket_t dataSocket_ = -1;
    curl_socket_t controlSocket_ = -1;
    bool tlsControl_ = false;
    QString lastReply_; // the server's refusal of an upload under way, read or left unread
    bool listing_ = false;
    bool listingTooLarge_ = false;
    bool listingTooSlow_ = false;
    Clock::time_point listingDeadline_;
    // Removing an upload's temporary: no states reported, not stopped by a cancel.
    bool cleaning_ = false;
    QString folder_;
    QString base_;
    bool noMlsd_ = false;
    QByteArray url_, user_, password_, caFile_, body_;
    QStringList replies_;
    char error_[CURL_ERROR_SIZE] = {};
};

CurlFtpTransport::CurlFtpTransport(QObject* parent) : FtpTransport(parent), worker_(std::make_unique<Worker>(this)) {}

CurlFtpTransport::~CurlFtpTransport() = default;

void CurlFtpTransport::Execute(const QString& command) {
    if (StillExecuting()) return;
    setBusy();
    worker_->push(
        {generation_, command, {RemoteHost, UserName, Password, CaFile, RequestTimeout, Tls}, takeStartOver()});
}

void CurlFtpTransport::Cancel() {
    ++generation_;
    worker_->setLive(generation_);
    if (StillExecuting()) endQuietly();
}

void CurlFtpTransport::deliverState(quint64 generation, int state) {
    if (generation == generation_ && StillExecuting()) reportState(state);
}

void CurlFtpTransport::deliverResult(quint64 generation, bool ok, int code, const QString& text,
                                     const QString& reason) {
    if (generation != generation_ || !StillExecuting()) return;
    if (ok)
        complete(text);
    else
        fail(code, text, reason);
}

} // namespace lw
