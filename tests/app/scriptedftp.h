// An FTP transport for window tests: it records every command and answers it from a table
// after an event-loop turn, or holds it (all of them, or those of one verb) until released.
#pragma once

#include "sharing/ftp_transport.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace lwtest {

class ScriptedFtp : public lw::FtpTransport {
public:
    QStringList commands;
    QMap<QString, QString> replies;              // by verb
    QMap<QString, QPair<int, QString>> failures; // by verb, each used once
    bool hold = false;
    QString holdVerb;             // commands of this verb are held too
    std::function<void()> onHold; // runs (from the event loop) when a command is held

    void Execute(const QString& command) override {
        if (StillExecuting()) return;
        commands << command;
        pending_ = command;
        setBusy();
        if (hold || (!holdVerb.isEmpty() && verb() == holdVerb)) {
            if (onHold) QTimer::singleShot(0, this, onHold);
            return;
        }
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_) release();
        });
    }
    void Cancel() override {
        ++generation_;
        if (StillExecuting()) endQuietly();
    }
    void release() {
        if (!StillExecuting()) return;
        if (failures.contains(verb())) {
            const auto failure = failures.take(verb());
            fail(failure.first, failure.second);
        } else {
            complete(replies.value(verb()));
        }
    }

private:
    QString verb() const { return pending_.section(QLatin1Char(' '), 0, 0); }

    QString pending_;
    quint64 generation_ = 0;
};

} // namespace lwtest
