// The FTP client of the sharing window: the busy test, the command-and-wait pattern of the
// remote buttons, log on and log off, and the transport's state reports.
#include "sharing/sharing_window.h"

#include "core/sharingrules.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/launcher.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lw {

using sharing::ftpCommandText;

// True when the transport is idle. The remote buttons pass true, so a user who clicks during a
// transfer is told why nothing happens; cmdLogOff_Click passes false and picks another way to
// close instead.
bool frmFTP::FtpReady(bool ShowMsg) {
    if (!ITC->StillExecuting()) return true;
    if (ShowMsg) {
        dialogs().MsgBox(this, QStringLiteral("Please wait.  FTP is still executing"), MsgButtons::Ok,
                         MsgIcon::Information, QStringLiteral("Busy"));
    }
    return false;
}

// Keeps the flag and the controls that depend on it in step, so the state is changed here and not
// by writing loggedOn_ directly. Logging off also blanks the encryption label; logging on leaves
// it, so callers follow with showConnectionSecurity.
void frmFTP::setLoggedOn(bool on) {
    loggedOn_ = on;
    if (!on) lblSecurity->setText(QString());
    cmdLogOn->setEnabled(!on);
    cmdLogOff->setEnabled(on);
    // The casts give the entries one common pointer type, which the braced list needs.
    for (QWidget* control :
         {static_cast<QWidget*>(cmdNewFolder), static_cast<QWidget*>(cmdUpFolder), static_cast<QWidget*>(cmdDelete),
          static_cast<QWidget*>(cmdSize), static_cast<QWidget*>(cmdRename), static_cast<QWidget*>(imgSendFile),
          static_cast<QWidget*>(lstRemoteFile)}) {
        control->setEnabled(on);
    }
}

// Waits in a nested event loop, so the window keeps handling events meanwhile. State reports can
// change loggedOn_ and lastCommandFailed_ before this returns; callers must read them afterwards,
// not rely on earlier values.
void frmFTP::waitForTransport() {
    if (!ITC->StillExecuting()) return;
    const WaitScope wait;
    QEventLoop loop;
    // Both connections have the local loop as receiver or context, so they vanish with it and a
    // later quit request no longer reaches this wait.
    connect(ITC, &FtpTransport::idle, &loop, &QEventLoop::quit);
    // "End Program" stops the transfer at once; an upload removes what it had sent.
    connect(&quitNotice(), &QuitNotice::requested, &loop, [this] { ITC->Cancel(); });
    loop.exec();
}

// Qt tracks the current entry apart from the selection, so an entry that is current but not
// selected counts as none and gives an empty string.
QString frmFTP::selectedRemoteItem() const {
    const QListWidgetItem* item = lstRemoteFile->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Only starts the listing; the names are added by ITC_StateChanged when the reply is complete. The
// list is cleared first because that procedure appends.
void frmFTP::relist() {
    lstRemoteFile->clear();
    ITC->Execute(QStringLiteral("DIR"));
    lblStatus->setText(QStringLiteral("Connected"));
}

void frmFTP::remoteCommand(const QString& command, bool relistAfter) {
    // After a log-off or a dropped connection nothing goes to the server until a new log-on.
    if (!loggedOn_) return;
    lastCommandFailed_ = false;
    ITC->Execute(command);
    waitForTransport();
    // The flag is tested again because the connection may have dropped during the wait. A command
    // that merely failed is still followed by a listing, which also replaces anything its own
    // reply put in the list.
    if (relistAfter && loggedOn_) relist();
}

void frmFTP::cmdUpFolder_Click() {
    if (!FtpReady(true)) return;
    remoteCommand(QStringLiteral("CDUP"));
}

void frmFTP::lstRemoteFile_DblClick() {
    if (!FtpReady(true)) return;
    remoteCommand(ftpCommandText(QStringLiteral("CD"), {QStringLiteral("/public_html")}));
}

void frmFTP::cmdNewFolder_Click() {
    if (!FtpReady(true)) return;
    const QString answer =
        dialogs().InputBox(this, QStringLiteral("Enter new folder name"), QStringLiteral("New Folder"));
    // Folders are listed with a trailing slash: the answer "kits" clashes with the entry "kits/",
    // but not with a file called "kits".
    for (int i = 0; i < lstRemoteFile->count(); ++i) {
        if (lstRemoteFile->item(i)->text() == answer + QLatin1Char('/')) {
            dialogs().MsgBox(this, QStringLiteral("Folder ") + answer + QStringLiteral(" already exists."),
                             MsgButtons::Ok, MsgIcon::Information, QStringLiteral("New Folder"));
            return;
        }
    }
    remoteCommand(ftpCommandText(QStringLiteral("MKDIR"), {answer}));
}

void frmFTP::cmdDelete_Click() {
    if (!FtpReady(true)) return;
    // Read once, so the question and the command name the same entry.
    const QString item = selectedRemoteItem();
    if (dialogs().MsgBox(this, QStringLiteral("Delete ") + item + QStringLiteral(" ?"), MsgButtons::OkCancel,
                         MsgIcon::Question, QStringLiteral("Delete")) != MsgAnswer::Ok) {
        return;
    }
    // The entry's trailing "/" stays in the command; the transport strips it on the wire.
    const QString verb = item.endsWith(QLatin1Char('/')) ? QStringLiteral("RMDIR") : QStringLiteral("DELETE");
    // For example, "old/" is sent with RMDIR and "kit.zip" with DELETE.
    remoteCommand(ftpCommandText(verb, {item}));
}

void frmFTP::cmdRename_Click() {
    if (!FtpReady(true)) return;
    const QString item = selectedRemoteItem();
    const QString answer =
        dialogs().InputBox(this, QStringLiteral("Enter new file name for ") + item, QStringLiteral("Rename"));
    // Trimming serves this test only; an accepted name is sent as typed.
    if (answer.trimmed().isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("Invalid Name"), MsgButtons::Ok, MsgIcon::Information,
                         QStringLiteral("Rename"));
        return;
    }
    remoteCommand(ftpCommandText(QStringLiteral("RENAME"), {item, answer}));
}

void frmFTP::cmdSize_Click() {
    if (!FtpReady(true)) return;
    // remoteCommand would stop by itself, but the status line below would still be set to
    // "Connected".
    if (!loggedOn_) return;
    // Makes ITC_StateChanged show the reply as a size instead of listing it. It must stay set
    // until the wait is over, and no new listing is asked for because its reply would be taken for
    // a size too.
    SizeMode = true;
    remoteCommand(ftpCommandText(QStringLiteral("SIZE"), {selectedRemoteItem()}), false);
    lblStatus->setText(QStringLiteral("Connected"));
    SizeMode = false;
}

void frmFTP::cmdLogOn_Click() {
    if (txtServer->text().isEmpty() || txtPassword->text().isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("You must specify a server and password."), MsgButtons::Ok,
                         MsgIcon::Information, QStringLiteral("LogOn Failure"));
        return;
    }
    lblStatus->setText(QStringLiteral("Connecting"));
    ITC->RemoteHost = txtServer->text();
    ITC->UserName = txtUserName->text().isEmpty() ? QStringLiteral("anonymous") : txtUserName->text();
    // There is no busy test here: whatever is still running is given up in favour of the new
    // log-on.
    ITC->Cancel();
    // A log-on starts in the account's own folder, whatever folder a connection was in before.
    ITC->StartOver();
    // Events are still handled during the wait, so the button is blocked against a second click;
    // setLoggedOn sets it again on either outcome.
    cmdLogOn->setEnabled(false);
    ITC->Password = txtPassword->text();
    ITC->RequestTimeout = settings_.requestTimeout;
    ITC->Tls = settings_.ftpTls;
    ITC->CaFile = settings_.caFile;
    lstRemoteFile->clear();
    // ITC_StateChanged only ever raises this flag, so it is lowered before the command whose
    // result is to be judged.
    lastCommandFailed_ = false;
    ITC->Execute(QStringLiteral("DIR"));
    waitForTransport();
    // Logged on only when the log-on's listing came back; its error has been shown.
    if (lastCommandFailed_) {
        ITC->Cancel();
        lblStatus->setText(QStringLiteral("Not Connected"));
        setLoggedOn(false);
        return;
    }
    lblStatus->setText(QStringLiteral("Connected"));
    setLoggedOn(true);
    showConnectionSecurity();
}

void frmFTP::showConnectionSecurity() {
    // With TLS "try" or "off" a server may be talked to in clear: the user sees which it was.
    lblSecurity->setText(ITC->Encrypted() ? QStringLiteral("Encrypted (TLS)")
                                          : QStringLiteral("Not encrypted: the password was sent in clear"));
}

void frmFTP::cmdLogOff_Click() {
    Command1->setEnabled(false);
    lstRemoteFile->clear();
    ITC->Cancel();
    lblStatus->setText(QStringLiteral("Disconnecting"));
    waitForTransport();
    lblStatus->setText(QStringLiteral("Closing Connection"));
    // CLOSE is issued only to an idle transport; if something is running again after the wait, it
    // is cancelled instead.
    if (FtpReady(false))
        ITC->Execute(QStringLiteral("CLOSE"));
    else
        ITC->Cancel();
    // CLOSE is not waited for, so its reports can still replace this text; imgSendFile_Click
    // therefore waits before writing its own result.
    lblStatus->setText(QStringLiteral("Not Connected"));
    setLoggedOn(false);
}

void frmFTP::ITC_StateChanged(int State) {
    static const char* const texts[] = {
        "Finding Host IP Address", "IP Address Found",   "Connecting To Host", "Connected",     "Sending Request",
        "Uploading file",          "Receiving Response", "Response Received",  "Disconnecting", "Not Connected"};
    if (State >= ftpstate::resolving && State <= ftpstate::closed) {
        // States count from 1 and the table from 0: state 4 shows texts[3], "Connected". The table
        // must keep the order of the states.
        lblStatus->setText(QLatin1String(texts[State - 1]));
        return;
    }
    if (State == ftpstate::error) {
        lastCommandFailed_ = true;
        const int code = ITC->ResponseCode();
        // A lost connection also ends the log-on, which keeps remoteCommand from listing again and
        // tells uploadRun that a later successful file has reconnected.
        if (code == ftperror::connectionLost) {
            lblStatus->setText(QStringLiteral("Not Connected"));
            setLoggedOn(false);
            ITC->Cancel();
        }
        // The plain reason first, then the code, then what the server or the library said.
        lastError_ = ITC->ResponseReason() + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
        // A quiet error skips only the message box; the failure flag and lastError_ are set all
        // the same.
        if (code != ftperror::quiet) {
            const QString info = ITC->ResponseInfo();
            dialogs().MsgBox(this,
                             lastError_ + QLatin1Char('.') + (info.isEmpty() ? QString() : QLatin1Char('\n') + info),
                             MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error"));
        }
        return;
    }
    if (State != ftpstate::completed) return;
    QString reply;
    // Reads until an empty chunk and joins the pieces before parsing, since a name may be split
    // between two chunks.
    for (QString chunk = ITC->GetChunk(4096); !chunk.isEmpty(); chunk = ITC->GetChunk(4096)) reply += chunk;
    QApplication::beep();
    if (SizeMode) {
        dialogs().MsgBox(this,
                         QStringLiteral("The size of file ") + selectedRemoteItem() + QStringLiteral(" is ") + reply +
                             QStringLiteral(" bytes"),
                         MsgButtons::Ok, MsgIcon::Information, QStringLiteral("Size"));
        return;
    }
    lstRemoteFile->addItems(sharing::readListing(reply));
}

} // namespace lw
