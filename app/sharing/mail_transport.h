// Sending a kit by e-mail: one message with one attachment, through the SMTP server of the
// settings. send() blocks; the window runs it off its thread.
#pragma once

#include "sharing/sharing_settings.h"

#include <QString>
#include <QStringList>

namespace lw {

struct MailMessage {
    QStringList to;
    QString subject;
    QString body;
    QString attachment; // path of the file; the message names it by its base name
};

struct MailResult {
    bool sent = false;
    QString error; // why it was not sent
};

class MailTransport {
public:
    explicit MailTransport(SharingSettings settings) : settings_(std::move(settings)) {}
    MailResult send(const MailMessage& message) const;

private:
    SharingSettings settings_;
};

} // namespace lw
