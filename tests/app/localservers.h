// Real servers for the sharing tests: the Python FTP server and SMTP sink of tests/app/servers,
// run on 127.0.0.1 with a port they choose and print, and stopped when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace lwtest {

class LocalServer {
public:
    // `script`: a file of tests/app/servers; gives port() 0 when it did not start.
    LocalServer(const QString& script, const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        // Debian's interpreter: the one on PATH may lack the server libraries.
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(SERVERS_DIR "/") + script} + arguments);
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(15000)) {}
        port_ = process_.readLine().trimmed().toInt();
    }
    ~LocalServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    QString host() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

private:
    QProcess process_;
    int port_ = 0;
};

} // namespace lwtest
