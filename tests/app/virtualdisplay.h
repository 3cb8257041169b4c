// An Xvfb server for a test, on a display number it picks itself, stopped with the test.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace lwtest {

// Runs the server for as long as the object lives. Failure to start is not reported: name() just
// stays empty, so callers check that.
class VirtualDisplay {
public:
    // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit VirtualDisplay(const QString& screen = QStringLiteral("320x240x24")) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) return;
        // Descriptor 1 is standard output, so the server prints its chosen number where QProcess
        // can read it.
        server_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
        if (!server_.waitForStarted(5000)) return;
        // Ends on a whole line, or when nothing more comes within 10 seconds or the server exits.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {}
        const QByteArray number = server_.readLine().trimmed();
        // A number 99 becomes ":99".
        if (!number.isEmpty()) name_ = ':' + number;
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Tells only that the program can be found, not that it started.
    bool installed() const { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    const QByteArray& name() const { return name_; }

private:
    QProcess server_;
    QByteArray name_;
};

} // namespace lwtest
