// frmFTP, the "Send Your Kits" window: upload zipped kits to the sharing site's FTP server,
// send one by e-mail, or show the product's page. It holds its controls and event procedures;
// the rules live in core/sharingrules, the transfers in FtpTransport and MailTransport.
#pragma once

#include "frame/shapedwindow.h"
#include "frame/formcontrols.h"
#include "sharing/ftp_transport.h"
#include "sharing/sharing_settings.h"

#include <QDateTime>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWebEngineView;

namespace lw {

class ClickLabel;

namespace sharingkeys {
extern const char* const pauseApp; // "NOSE": YQUE/MITE, the last upload time
} // namespace sharingkeys

class frmFTP : public ShapedWindow {
    Q_OBJECT
public:
    // `transport`: the FTP client (a libcurl one when null); `clock`: the time for the upload
    // pause (the current UTC time when empty).
    explicit frmFTP(QWidget* parent = nullptr, std::unique_ptr<FtpTransport> transport = nullptr,
                    std::function<QDateTime()> clock = {});
    ~frmFTP() override;

    // Controls, by their Windows form names.
    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command26 = nullptr; // End Program
    // "Send by FTP"
    QLabel* Label5 = nullptr;
    QGroupBox* fraLocalFiles = nullptr;
    QLineEdit* dirLocalDir = nullptr;     // the folder shown
    QPushButton* drvLocalDrive = nullptr; // chooses the folder
    QListWidget* filLocalFile = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr; // upload
    QLabel* Label10 = nullptr;
    QGroupBox* fraStatus = nullptr;
    FittedLabel* lblStatus = nullptr;
    FittedLabel* lblSecurity = nullptr; // whether the connection is encrypted
    // "Send by email"
    QLabel* Label6 = nullptr;
    QLabel* Label11 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label7 = nullptr;
    QCheckBox* Check2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Image1 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPushButton* Command2 = nullptr; // send the e-mail
    // The page tab.
    QWidget* pageTab = nullptr;
    QWebEngineView* web1 = nullptr; // empty until Command3
    QPushButton* Command3 = nullptr;
    // Below the visible surface.
    QGroupBox* fraLoginInfo = nullptr;
    QLineEdit* txtServer = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdLogOn = nullptr;
    QPushButton* cmdLogOff = nullptr;
    QGroupBox* fraRemoteFiles = nullptr;
    QListWidget* lstRemoteFile = nullptr;
    QPushButton* cmdNewFolder = nullptr;
    QPushButton* cmdUpFolder = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSize = nullptr;
    QPushButton* cmdRename = nullptr;
    QGroupBox* fraControls = nullptr;
    ClickLabel* imgSendFile = nullptr;

    FtpTransport* ITC = nullptr;

    // The window's variables.
    bool SizeMode = false;
    qint16 SelectedCount = 0;
    QString Recipient;

    // Event procedures.
    void Form_Load();
    void Form_Unload();
    void Check1_Click();
    void Check2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command26_Click();
    void Image1_Click();
    void Text1_Change();
    void Text3_Change();
    void imgSendFile_Click();
    void filLocalFile_Click();
    void dirLocalDir_Change(const QString& folder);
    void drvLocalDrive_Change();
    bool FtpReady(bool ShowMsg);
    void cmdLogOn_Click();
    void cmdLogOff_Click();
    void cmdUpFolder_Click();
    void lstRemoteFile_DblClick();
    void cmdNewFolder_Click();
    void cmdDelete_Click();
    void cmdRename_Click();
    void cmdSize_Click();
    void ITC_StateChanged(int State);

    // The folder the local file list shows.
    QString localFolder() const { return localFolder_; }
    // Whether a log-on succeeded and no drop or log-off has ended it since.
    bool loggedOn() const { return loggedOn_; }
    const SharingSettings& sharingSettings() const { return settings_; }

signals:
    // A mail was handed to the server (true) or refused (false); for tests and the status.
    void mailDone(bool sent);

protected:
    // A close stops the transfers (Form_Unload); while a procedure still waits the window hides
    // and goes when it has returned.
    void closeRequested() override;
    void closeDeferred() override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    // Runs an event procedure; a close asked for while one waits takes effect when the
    // outermost one has returned.
    void run(const std::function<void()>& procedure);
    void setLoggedOn(bool on);
    // Step 4 of every remote command: waits until the transport is idle, the window live.
    void waitForTransport();
    // The command pattern of the remote buttons: busy test, Execute, wait, then a new listing.
    void remoteCommand(const QString& command, bool relist = true);
    void relist();
    QString selectedRemoteItem() const;
    QString localPath(const QString& name) const;
    // Fills the zip list from the folder: the names in `ticked` ticked, `current` the current one.
    void listLocalFiles(const QStringList& ticked, const QString& current);
    // Reads the folder again, keeping the ticks and the current entry of files still there.
    void refreshLocalFiles();
    // Shows whether the connection the window is logged on with is encrypted.
    void showConnectionSecurity();
    // The upload run's checks before the log-on; false (after a message) when it must not run.
    bool uploadChecks();
    struct UploadOutcome {
        int sent = 0;
        QStringList failed;       // the ticked files that were not sent
        bool logOnFailed = false; // the run ended at its log-on
    };
    UploadOutcome uploadRun();
    QDateTime now() const;

    std::unique_ptr<FtpTransport> transport_;
    std::function<QDateTime()> clock_;
    SharingSettings settings_;
    QString localFolder_;
    bool loggedOn_ = false;
    bool lastCommandFailed_ = false;
    QString lastError_;                 // the last error's reason and code, "... (12030)"
    bool closing_ = false;              // closed while a procedure waits
    std::atomic<bool> mailStop_{false}; // asks the e-mail being sent to stop
};

} // namespace lw
