// The FTP client on libcurl: commands run one after another on a worker thread that keeps the
// connection (and the remote folder) between them; results come back on the owner's thread.
#pragma once

#include "sharing/ftp_transport.h"

#include <memory>

namespace lw {

class CurlFtpTransport : public FtpTransport {
    Q_OBJECT
public:
    explicit CurlFtpTransport(QObject* parent = nullptr);
    ~CurlFtpTransport() override;

    void Execute(const QString& command) override;
    void Cancel() override;

    class Worker;

private:
    friend class Worker;
    void deliverState(quint64 generation, int state);
    void deliverResult(quint64 generation, bool ok, int code, const QString& text, const QString& reason);

    std::unique_ptr<Worker> worker_;
    quint64 generation_ = 1;
};

} // namespace lw
