// Sending a kit by e-mail: one message with one attachment, through the SMTP server of the
// settings. send() blocks; the window runs it off its thread.
#pragma once

#include "sharing/sharing_settings.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace lw {

struct MailMessage {
    QStringList to;
    QString subject;
    QString body;
    QString attachment; // path of the file; the message names it by its base name
};

struct MailResult {
    bool sent = false;
    QString error;             // why it was not sent
    bool encrypted = false;    // TLS carried the message
    bool passwordSent = false; // the server was given the password
};

// The settings' RequestTimeout is the time a send may go without progress: a command the server
// does not answer in that time, or a message it stops taking, ends it; a message that keeps
// moving goes on however long it takes.
class MailTransport {
public:
    explicit MailTransport(SharingSettings settings) : settings_(std::move(settings)) {}
    // `stop`, when given and set (from another thread), ends the send within about a second.
    MailResult send(const MailMessage& message, const std::atomic<bool>* stop = nullptr) const;

private:
    SharingSettings settings_;
};

} // namespace lw
