// Kit upload from the sharing window: the local zip list and its selection rules, the pause
// between upload runs, and the run itself (log on, PUT every ticked file, log off).
#include "sharing/sharing_window.h"

#include "core/settingsstore.h"
#include "core/sharingrules.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/joblock.h"
#include "frame/launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lw {

namespace {

QString lastUpload() {
    return settings().getSetting(QLatin1String(sharingkeys::pauseApp), QStringLiteral("YQUE"), QStringLiteral("MITE"));
}

// The ticked entries of the list, in list order.
QStringList tickedNames(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
    }
    return names;
}

} // namespace

void frmFTP::dirLocalDir_Change(const QString& folder) {
    localFolder_ = folder;
    dirLocalDir->setText(QDir::toNativeSeparators(folder));
    listLocalFiles({}, QString());
    settings().saveSetting(QLatin1String(mainsettings::demoApp), QStringLiteral("FTP"), QStringLiteral("DIRPATH"),
                           folder);
}

void frmFTP::listLocalFiles(const QStringList& ticked, const QString& current) {
    filLocalFile->clear();
    SelectedCount = 0;
    // QDir matches name filters without regard to case: "KIT.ZIP" is listed too.
    const QStringList zips =
        QDir(localFolder_).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : zips) {
        auto* item = new QListWidgetItem(name, filLocalFile);
        // Ticks follow clicks on the entry (filLocalFile_Click), not the box alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        const bool tick = ticked.contains(name);
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
        SelectedCount += tick ? 1 : 0;
        if (name == current) filLocalFile->setCurrentItem(item);
    }
}

void frmFTP::refreshLocalFiles() {
    const QListWidgetItem* current = filLocalFile->currentItem();
    listLocalFiles(tickedNames(filLocalFile), current ? current->text() : QString());
}

void frmFTP::drvLocalDrive_Change() {
    const QString folder = dialogs().FolderName(this, localFolder_, QStringLiteral("Local Directory"));
    if (folder.isEmpty()) return;
    if (!QFileInfo(folder).isDir() || !QDir(folder).isReadable()) {
        dialogs().MsgBox(this, QStringLiteral("Error accessing selected drive."), MsgButtons::Ok, MsgIcon::Critical,
                         QStringLiteral("Error"));
        return;
    }
    dirLocalDir_Change(folder);
}

void frmFTP::filLocalFile_Click() {
    QListWidgetItem* item = filLocalFile->currentItem();
    if (!item) return;
    if (item->checkState() == Qt::Checked) {
        item->setCheckState(Qt::Unchecked);
        --SelectedCount;
        return;
    }
    item->setCheckState(Qt::Checked);
    ++SelectedCount;
    switch (sharing::judgeTick(SelectedCount, QFileInfo(localPath(item->text())).size())) {
    case sharing::TickVerdict::Accept: return;
    case sharing::TickVerdict::TooMany: dialogs().MsgBox(this, QStringLiteral("No more than 4 files!")); break;
    case sharing::TickVerdict::TooLarge:
        dialogs().MsgBox(this, QStringLiteral("This file has more than 1.5 mb and it can not be uploaded to our FTP"));
        break;
    }
    item->setCheckState(Qt::Unchecked);
    --SelectedCount;
}

void frmFTP::Command1_Click() {
    if (sharing::uploadPaused(lastUpload(), now())) {
        dialogs().MsgBox(this, QStringLiteral("You have to wait 10 minutes since your last upload \r\nThen you can "
                                              "upload more zip files"));
        return;
    }
    imgSendFile_Click();
}

bool frmFTP::uploadChecks() {
    const QListWidgetItem* current = filLocalFile->currentItem();
    if (!current || current->text().trimmed().isEmpty() || tickedNames(filLocalFile).isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("Please first select a file to upload."), MsgButtons::Ok,
                         MsgIcon::Critical, QStringLiteral("Error"));
        return false;
    }
    return true;
}

void frmFTP::imgSendFile_Click() {
    if (!uploadChecks()) return;
    JobLock lock(QStringLiteral("The upload"));
    if (refuseJob(lock, this)) return;
    // One run at a time: the button comes back when the run has logged off.
    Command1->setEnabled(false);
    imgSendFile->setEnabled(false);
    lastError_.clear();
    const UploadOutcome outcome = uploadRun();
    if (outcome.sent > 0) {
        settings().saveSetting(QLatin1String(sharingkeys::pauseApp), QStringLiteral("YQUE"), QStringLiteral("MITE"),
                               sharing::uploadTimeText(now()));
    }
    const bool stopped = closing_ || quitPending();
    if (stopped) {
        ITC->Cancel();
    } else {
        cmdLogOff_Click();
        refreshLocalFiles();
    }
    // The status line says what became of the run, not the last transfer state: it is written
    // once the log-off's own reports are in.
    const bool failed = !outcome.failed.isEmpty() || (outcome.logOnFailed && !lastError_.isEmpty());
    if (failed && !stopped) {
        waitForTransport();
        if (!closing_ && !quitPending())
            lblStatus->setText(QStringLiteral("Upload failed: ") +
                               (lastError_.isEmpty() ? outcome.failed.join(QStringLiteral(", ")) : lastError_));
    }
    Command1->setEnabled(true);
}

frmFTP::UploadOutcome frmFTP::uploadRun() {
    UploadOutcome outcome;
    cmdLogOn_Click();
    if (!loggedOn_ || closing_) {
        outcome.logOnFailed = !closing_;
        return outcome;
    }
    if (!FtpReady(true)) return outcome;

    // Nobody's kit is overwritten: every file to send is looked for in the server's listing.
    QStringList remote;
    for (int i = 0; i < lstRemoteFile->count(); ++i) remote << lstRemoteFile->item(i)->text();
    QStringList toSend = tickedNames(filLocalFile);
    const QString current = filLocalFile->currentItem()->text();
    for (const QString& name : QStringList{current} + toSend) {
        if (remote.contains(name)) {
            dialogs().MsgBox(this, QStringLiteral("File ") + name + QStringLiteral(" already exists."));
            return outcome;
        }
    }

    QStringList& failed = outcome.failed;
    for (const QString& name : toSend) {
        // A closed window or "End Program" has cancelled the file being sent; no other starts.
        if (closing_ || quitPending()) break;
        const QString path = localPath(name);
        if (!sharing::withinSizeLimit(QFileInfo(path).size()) || !QFileInfo(path).isFile()) {
            failed << name;
            continue;
        }
        // After a dropped connection the next file goes all the same: the transport connects
        // again, into the folder the run was sending to.
        lastCommandFailed_ = false;
        ITC->Execute(sharing::ftpCommandText(QStringLiteral("PUT"), {path, name}));
        waitForTransport();
        // A cancelled upload was not sent: its temporary is removed from the server.
        if (lastCommandFailed_ || closing_ || quitPending()) {
            failed << name;
            continue;
        }
        ++outcome.sent;
        if (!loggedOn_) {
            // Connected again.
            setLoggedOn(true);
            showConnectionSecurity();
        }
    }
    if (closing_ || quitPending()) return outcome;
    if (loggedOn_) relist();
    if (failed.isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("Files Uploaded"));
    } else {
        dialogs().MsgBox(this, QStringLiteral("These files were not uploaded: ") + failed.join(QStringLiteral(", ")),
                         MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error"));
    }
    return outcome;
}

} // namespace lw
