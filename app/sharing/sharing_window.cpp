// The "Send Your Kits" window: its controls on the window picture, the load, the e-mail, the
// page tab and the small handlers. The FTP client and the upload have files of their own.
#include "sharing/sharing_window.h"

#include "core/folders.h"
#include "core/settingsstore.h"
#include "core/sharingrules.h"
#include "core/weblinks.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/launcher.h"
#include "sharing/curl_ftp_transport.h"
#include "sharing/mail_transport.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <thread>

namespace lw {

namespace sharingkeys {
// Runs the sharing window: builds three tabs and a set of controls out of sight, fills them from
// stored settings, and sends a kit by e-mail. Construction goes in a fixed order, controls first
// and Form_Load last, because the load writes into the controls. User events then pass through
// run(), which marks a procedure as running and turns new ones away once closing_ is set. The
// e-mail goes out on a worker thread while a local event loop keeps the window alive; mailStop_ is
// the flag through which closing or quitting reaches that worker.
const char* const pauseApp = "NOSE";
} // namespace sharingkeys

namespace {

// The sizes are in twips, 15 to a pixel: the window is 500 by 400 pixels, and hiddenTop comes to
// 448, which is 48 pixels below its bottom edge.
constexpr int formWidth = 7500 / 15;
constexpr int formHeight = 6000 / 15;
// Controls the user never sees lie this far down (6720 twips), beyond the window's surface.
constexpr int hiddenTop = 6720 / 15;

// A label on a tab page: the page's own colours, long texts wrapped and sized to fit.
FittedLabel* wrappedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    return place(new FittedLabel(text, parent), name, geometry);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, const QRect& geometry) {
    return place(new QGroupBox(title, parent), name, geometry);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QString& tip) {
    auto* b = place(new QPushButton(text, parent), name, geometry);
    b->setToolTip(tip);
    return b;
}

// The folder, the sender's name and the e-mail text are kept under demoApp, apart from the servers
// and passwords that loadSharingSettings() reads under its own application name.
QString demoSetting(const char* section, const char* key) {
    return settings().getSetting(QLatin1String(mainsettings::demoApp), QLatin1String(section), QLatin1String(key));
}

void saveDemoSetting(const char* section, const char* key, const QString& value) {
    settings().saveSetting(QLatin1String(mainsettings::demoApp), QLatin1String(section), QLatin1String(key), value);
}

} // namespace

// A null transport is replaced by a CurlFtpTransport, so transport_ holds one in either case. The
// clock may be left empty; now() then falls back to the system time.
frmFTP::frmFTP(QWidget* parent, std::unique_ptr<FtpTransport> transport, std::function<QDateTime()> clock)
    : ShapedWindow(parent), transport_(transport ? std::move(transport) : std::make_unique<CurlFtpTransport>()),
      clock_(std::move(clock)) {
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("Send Your Kits"));
    // Qt deletes the window once a close is accepted, so it has to be created with new, and a
    // pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(formWidth, formHeight);
    // ITC only borrows the object; transport_ owns it. It has to be set before the connect() below
    // and before anything that calls ITC.
    ITC = transport_.get();
    setPicture(programPicture(QStringLiteral("\\sharing_window.png")));
    buildControls();
    // State changes take the same way as clicks, so one that arrives after closing_ is set is
    // dropped and no longer touches the controls.
    connect(ITC, &FtpTransport::StateChanged, this, [this](int state) { run([=, this] { ITC_StateChanged(state); }); });
    Form_Load();
}

// Covers a window destroyed without a close request. transport_ is a member and still exists while
// this body runs, so ITC is valid here.
frmFTP::~frmFTP() {
    ITC->Cancel();
}

// Creates the controls first and connects their signals at the end, so the starting values set on
// the way call no handler. The raw pointers kept in members do not own anything: each control
// belongs to its Qt parent and goes with it.
void frmFTP::buildControls() {
    Command26 = pictureButton(this, QStringLiteral("Command26"), QStringLiteral("\\button_end_program.png"),
                              QRect(462, 18, 22, 22), QStringLiteral("X"));
    Command26->setToolTip(QStringLiteral("End Program"));
    // The tabs reach to 480 of 500 pixels across and 378 of 400 down; the positions of the
    // controls on a tab count from that page's own corner.
    SSTab1 = place(new QTabWidget(this), "SSTab1", QRect(20, 80, 460, 298));

    // "Send by FTP"
    auto* ftpTab = new QWidget;
    SSTab1->addTab(ftpTab, QStringLiteral("Send by FTP"));
    Label5 = wrappedLabel(ftpTab, "Label5", QStringLiteral("Send by FTP to Turfhall"), QRect(8, 4, 300, 18));
    fraLocalFiles =
        frame(ftpTab, "fraLocalFiles", QStringLiteral("Select zip file to be sent"), QRect(8, 24, 282, 236));
    Label9 =
        wrappedLabel(fraLocalFiles, "Label9", QStringLiteral("Zip Files (only smaller than 1.5 MB) - Up to 4 files"),
                     QRect(8, 22, 266, 32));
    drvLocalDrive = button(fraLocalFiles, "drvLocalDrive", QStringLiteral("Folder..."), QRect(8, 56, 70, 24),
                           QStringLiteral("Local Drive List"));
    dirLocalDir = place(new QLineEdit(fraLocalFiles), "dirLocalDir", QRect(82, 56, 192, 24));
    // Read-only, so the folder is changed through the button beside it and a half-typed path
    // cannot become the current folder.
    dirLocalDir->setReadOnly(true);
    dirLocalDir->setToolTip(QStringLiteral("Local Directory"));
    filLocalFile = place(new QListWidget(fraLocalFiles), "filLocalFile", QRect(8, 84, 266, 122));
    filLocalFile->setToolTip(QStringLiteral("Local Files"));
    Label1 =
        wrappedLabel(fraLocalFiles, "Label1", QStringLiteral("Select zip file to be sent"), QRect(8, 210, 266, 18));
    Command1 = pictureButton(ftpTab, QStringLiteral("Command1"), QStringLiteral("\\button_upload.png"),
                             QRect(300, 30, 90, 26), QStringLiteral("UPLOAD"));
    Label10 =
        wrappedLabel(ftpTab, "Label10",
                     QStringLiteral("After every uploading session you have to wait 10 minutes to upload files again"),
                     QRect(300, 62, 150, 70));
    // Room for a failed upload's reason and, below it, whether the connection is encrypted.
    fraStatus = frame(ftpTab, "fraStatus", QStringLiteral("Status"), QRect(300, 136, 150, 128));
    // The two labels share a frame 128 pixels high: this one ends at 80, the next runs from 82 to
    // 124. Making one taller means moving the other or enlarging the frame.
    lblStatus = wrappedLabel(fraStatus, "lblStatus", QStringLiteral("Not Connected"), QRect(8, 20, 134, 60));
    lblStatus->setToolTip(QStringLiteral("Connection Status"));
    lblSecurity = wrappedLabel(fraStatus, "lblSecurity", QString(), QRect(8, 82, 134, 42));
    lblSecurity->setToolTip(QStringLiteral("Whether the connection is encrypted"));

    // "Send by email"
    auto* mailTab = new QWidget;
    SSTab1->addTab(mailTab, QStringLiteral("Send by email"));
    Label6 = wrappedLabel(mailTab, "Label6", QStringLiteral("Send by email"), QRect(8, 4, 200, 18));
    Label11 = wrappedLabel(mailTab, "Label11", QStringLiteral("email adress"), QRect(8, 26, 200, 18));
    Check1 = place(new QCheckBox(mailTab), "Check1", QRect(8, 46, 20, 20));
    // Ticked from the start, but this fires no click, so Recipient is not worked out here;
    // Command2_Click does that before it sends.
    Check1->setChecked(true);
    Label7 = wrappedLabel(mailTab, "Label7", QStringLiteral("Turfhall"), QRect(30, 46, 100, 20));
    Check2 = place(new QCheckBox(mailTab), "Check2", QRect(140, 46, 20, 20));
    Label8 = wrappedLabel(mailTab, "Label8", QStringLiteral("Fifa ZEB"), QRect(162, 46, 100, 20));
    Label2 = wrappedLabel(mailTab, "Label2", QStringLiteral("Your Name"), QRect(8, 76, 90, 20));
    Text1 = place(new QLineEdit(mailTab), "Text1", QRect(100, 74, 220, 24));
    Label3 = wrappedLabel(mailTab, "Label3", QStringLiteral("File to send"), QRect(8, 106, 90, 20));
    Text2 = place(new QLineEdit(mailTab), "Text2", QRect(100, 104, 300, 24));
    Image1 = button(mailTab, "Image1", QStringLiteral("..."), QRect(404, 104, 30, 24), QString());
    Label4 = wrappedLabel(mailTab, "Label4", QStringLiteral("email text"), QRect(8, 136, 90, 20));
    Text3 = place(new QPlainTextEdit(mailTab), "Text3", QRect(100, 134, 334, 96));
    Command2 = pictureButton(mailTab, QStringLiteral("Command2"), QStringLiteral("\\button_send_mail.png"),
                             QRect(100, 236, 110, 26), QStringLiteral("SEND E-MAIL"));

    // The product page: the browser stays empty until Command3 asks for the page.
    pageTab = new QWidget;
    pageTab->setObjectName(QStringLiteral("pageTab"));
    SSTab1->addTab(pageTab, QStringLiteral("Turfhall"));
    auto* pageLayout = new QVBoxLayout(pageTab);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    web1 = new QWebEngineView(pageTab);
    web1->setObjectName(QStringLiteral("web1"));
    pageLayout->addWidget(web1, 1);
    // The layout decides where this button sits, so the 0, 0 in its rectangle does not last; the
    // fixed size below keeps the layout from stretching it.
    Command3 = pictureButton(pageTab, QStringLiteral("Command3"), QStringLiteral("\\button_web_page.png"),
                             QRect(0, 0, 90, 26), QStringLiteral("WEB PAGE"));
    Command3->setFixedSize(90, 26);
    pageLayout->addWidget(Command3);

    // Below the visible surface.
    fraLoginInfo = frame(this, "fraLoginInfo", QStringLiteral("Login Options"), QRect(10, hiddenTop, 240, 160));
    wrappedLabel(fraLoginInfo, "Label12", QStringLiteral("Server:"), QRect(8, 22, 70, 20));
    wrappedLabel(fraLoginInfo, "Label13", QStringLiteral("User Name:"), QRect(8, 50, 70, 20));
    wrappedLabel(fraLoginInfo, "Label14", QStringLiteral("Password:"), QRect(8, 78, 70, 20));
    txtServer = place(new QLineEdit(fraLoginInfo), "txtServer", QRect(80, 20, 150, 24));
    txtServer->setToolTip(QStringLiteral("FTP Server Name"));
    txtUserName = place(new QLineEdit(fraLoginInfo), "txtUserName", QRect(80, 48, 150, 24));
    txtUserName->setToolTip(QStringLiteral("User Name"));
    txtPassword = place(new QLineEdit(fraLoginInfo), "txtPassword", QRect(80, 76, 150, 24));
    txtPassword->setToolTip(QStringLiteral("Password"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdLogOn =
        button(fraLoginInfo, "cmdLogOn", QStringLiteral("Log On"), QRect(8, 110, 100, 26), QStringLiteral("Log On"));
    cmdLogOff = button(fraLoginInfo, "cmdLogOff", QStringLiteral("Log Off"), QRect(120, 110, 100, 26),
                       QStringLiteral("Log Off"));
    fraRemoteFiles = frame(this, "fraRemoteFiles", QStringLiteral("Remote Files"), QRect(260, hiddenTop, 230, 220));
    lstRemoteFile = place(new QListWidget(fraRemoteFiles), "lstRemoteFile", QRect(8, 22, 170, 190));
    lstRemoteFile->setToolTip(QStringLiteral("Remote Files"));
    cmdNewFolder = button(fraRemoteFiles, "cmdNewFolder", QStringLiteral("N"), QRect(184, 22, 36, 26),
                          QStringLiteral("New Folder"));
    cmdUpFolder = button(fraRemoteFiles, "cmdUpFolder", QStringLiteral("U"), QRect(184, 52, 36, 26),
                         QStringLiteral("Move Up One Folder"));
    cmdDelete =
        button(fraRemoteFiles, "cmdDelete", QStringLiteral("D"), QRect(184, 82, 36, 26), QStringLiteral("Delete"));
    cmdSize = button(fraRemoteFiles, "cmdSize", QStringLiteral("S"), QRect(184, 112, 36, 26),
                     QStringLiteral("Get File Size"));
    cmdRename = button(fraRemoteFiles, "cmdRename", QStringLiteral("R"), QRect(184, 142, 36, 26),
                       QStringLiteral("Rename File"));
    fraControls = frame(this, "fraControls", QStringLiteral("Controls"), QRect(10, hiddenTop + 170, 120, 60));
    imgSendFile = place(new ClickLabel(fraControls), "imgSendFile", QRect(8, 22, 100, 30));
    imgSendFile->setPixmap(programPicture(QStringLiteral("\\button_upload.png")));
    imgSendFile->setToolTip(QStringLiteral("Send Selected File"));

    // Every event procedure runs through run(), so a close during a wait waits for it.
    auto on = [this](auto* sender, auto signal, void (frmFTP::*procedure)()) {
        // The inner lambda takes no parameters, so signals with different arguments, such as
        // clicked(bool) and itemClicked(item), can all lead to a plain procedure. Passing this as
        // the context ends the connection when the window is destroyed.
        connect(sender, signal, this, [this, procedure] { run([this, procedure] { (this->*procedure)(); }); });
    };
    on(Command26, &QPushButton::clicked, &frmFTP::Command26_Click);
    on(Command1, &QPushButton::clicked, &frmFTP::Command1_Click);
    on(Command2, &QPushButton::clicked, &frmFTP::Command2_Click);
    on(Command3, &QPushButton::clicked, &frmFTP::Command3_Click);
    on(Image1, &QPushButton::clicked, &frmFTP::Image1_Click);
    // The clicked signal answers the user alone; setChecked() from code does not raise it.
    on(Check1, &QCheckBox::clicked, &frmFTP::Check1_Click);
    on(Check2, &QCheckBox::clicked, &frmFTP::Check2_Click);
    // Unlike clicked, textChanged also fires when code sets the text, so filling the field in
    // Form_Load runs Text1_Change and writes the value just read back to the settings.
    on(Text1, &QLineEdit::textChanged, &frmFTP::Text1_Change);
    on(Text3, &QPlainTextEdit::textChanged, &frmFTP::Text3_Change);
    on(imgSendFile, &ClickLabel::clicked, &frmFTP::imgSendFile_Click);
    on(filLocalFile, &QListWidget::itemClicked, &frmFTP::filLocalFile_Click);
    on(drvLocalDrive, &QPushButton::clicked, &frmFTP::drvLocalDrive_Change);
    on(cmdLogOn, &QPushButton::clicked, &frmFTP::cmdLogOn_Click);
    on(cmdLogOff, &QPushButton::clicked, &frmFTP::cmdLogOff_Click);
    on(cmdUpFolder, &QPushButton::clicked, &frmFTP::cmdUpFolder_Click);
    on(lstRemoteFile, &QListWidget::itemDoubleClicked, &frmFTP::lstRemoteFile_DblClick);
    on(cmdNewFolder, &QPushButton::clicked, &frmFTP::cmdNewFolder_Click);
    on(cmdDelete, &QPushButton::clicked, &frmFTP::cmdDelete_Click);
    on(cmdRename, &QPushButton::clicked, &frmFTP::cmdRename_Click);
    on(cmdSize, &QPushButton::clicked, &frmFTP::cmdSize_Click);
}

// The guard lasts as long as the procedure, including waits inside it, and changeEvent() asks for
// it through busy(). It does not keep procedures apart: while one waits in an event loop, another
// event can start a second one, so a procedure that waits must block its own repeat, as
// Command2_Click does by disabling its button.
void frmFTP::run(const std::function<void()>& procedure) {
    if (closing_) return;
    ProcedureGuard guard(this);
    procedure();
}

QDateTime frmFTP::now() const {
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

// Joins folder and name with a slash; an absolute name comes back unchanged. Whether the file
// exists is not checked.
QString frmFTP::localPath(const QString& name) const {
    return QDir(localFolder_).filePath(name);
}

void frmFTP::Form_Load() {
    // Its own region file: the main window's outline is another.
    shapeWindow(QStringLiteral("\\FormShapeFTP.shp"));
    SizeMode = false;
    const QString stored = demoSetting("FTP", "DIRPATH");
    // The stored folder may have been deleted or unmounted since the last run; the home folder
    // then takes its place, as it does when nothing is stored.
    dirLocalDir_Change(!stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QDir::homePath());
    Text1->setText(demoSetting("MAIL", "NAME"));
    Text3->setPlainText(demoSetting("MAIL", "README"));

    // From here on settings_ also serves the recipients, the mail subject, the SMTP send and the
    // product page, so it has to be loaded before a handler needs it.
    settings_ = loadSharingSettings();
    txtServer->setText(settings_.server);
    txtPassword->setText(settings_.password);
    txtUserName->setText(settings_.userName);
    setLoggedOn(false);
}

// Only asks both transfers to end and waits for neither. The mail worker notices the flag at its
// next progress call, and Command2_Click then returns without a message.
void frmFTP::Form_Unload() {
    ITC->Cancel();
    mailStop_ = true;
}

void frmFTP::closeRequested() {
    Form_Unload();
}

// A procedure still waits (its transfer now cancelled): it takes no further step, and the window
// goes when it has returned.
void frmFTP::closeDeferred() {
    // The waiting procedure still uses members and controls on its way out, so the window is only
    // hidden here, and run() refuses whatever events come meanwhile.
    closing_ = true;
    hide();
}

void frmFTP::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A zip saved into the folder meanwhile shows when the user comes back to the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !ProcedureGuard::busy(this))
        refreshLocalFiles();
}

void frmFTP::Command26_Click() {
    close();
}

void frmFTP::Check1_Click() {
    // The list is rebuilt from both boxes each time, not added to, so the order of clicks makes no
    // difference and one procedure can serve both.
    Recipient = sharing::recipientList(Check1->isChecked(), Check2->isChecked(), settings_.addresses);
}

void frmFTP::Check2_Click() {
    Check1_Click();
}

void frmFTP::Text1_Change() {
    // Saved at every change, so closing the window has nothing left to store.
    saveDemoSetting("MAIL", "NAME", Text1->text());
}

void frmFTP::Text3_Change() {
    saveDemoSetting("MAIL", "README", Text3->toPlainText());
}

void frmFTP::Image1_Click() {
    const QString file = dialogs().OpenFileName(this, QStringLiteral("zip Files (*.zip)|*.zip|"));
    // Cancelling the dialog gives an empty name, and the path already in the field stays.
    if (!file.isEmpty()) Text2->setText(file);
}

// Checks the input, sends on a worker while a local loop runs, then reports the result. Only an
// empty file field is caught here; a path that cannot be read is found by MailTransport::send
// before it connects and comes back as result.error.
void frmFTP::Command2_Click() {
    Check1_Click();
    if (Recipient.isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("Select at least one adress"));
        return;
    }
    if (Text2->text().isEmpty()) {
        dialogs().MsgBox(this, QStringLiteral("Select the zip file"));
        return;
    }
    // All text is copied out of the controls before the worker starts, so the worker touches no
    // widget. The values follow the field order of MailMessage: to, subject, body, attachment.
    // With the default domain the subject is "Kit for turfhall.example".
    MailMessage message{sharing::splitRecipients(Recipient), QStringLiteral("Kit for ") + settings_.siteDomain,
                        Text3->toPlainText(), Text2->text()};
    // The SMTP exchange runs on a worker; the window stays painted meanwhile.
    Command2->setEnabled(false);
    // Written by the worker and read here only after join(), so it needs no lock.
    MailResult result;
    // End Program, of this window (Form_Unload) or of the program, stops the send.
    mailStop_ = quitPending();
    {
        const WaitScope wait;
        QEventLoop loop;
        // With the loop as context this connection ends together with the wait. The flag is atomic
        // because the worker reads it while this thread sets it.
        connect(&quitNotice(), &QuitNotice::requested, &loop, [this] { mailStop_ = true; });
        std::thread sender([&] {
            result = MailTransport(settings_).send(message, &mailStop_);
            // The queued call matters when a send fails at once, for example with no mail server
            // set up: quit() called directly before exec() has started would be lost and the wait
            // would not end, whereas a queued one stays until the loop runs.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The worker refers to loop, message and result by reference, so it must have finished
        // before they go. Destroying a thread that was not joined would also end the program.
        sender.join();
    }
    Command2->setEnabled(true);
    // After a stop there is no message and no mailDone, even if the mail had just gone out. The
    // members are still valid here, as a close during the wait only hides the window until this
    // procedure returns.
    if (mailStop_) return;
    if (result.sent) {
        // With TLS "try" or "off" a server may be talked to in clear: the user is told, as for FTP.
        QString clear;
        // The flag tells whether TLS was on when the MAIL command went out. With TLS "off" and no
        // SMTP user name, no password is sent, and the shorter text is shown.
        if (!result.encrypted) {
            clear = result.passwordSent
                        ? QStringLiteral("\nNot encrypted: the password and the email were sent in clear")
                        : QStringLiteral("\nNot encrypted: the email was sent in clear");
        }
        dialogs().MsgBox(this, QStringLiteral("Your kit has been sent by email.") + clear, MsgButtons::Ok,
                         MsgIcon::Information, QStringLiteral("Send by email"));
    } else {
        dialogs().MsgBox(this, QStringLiteral("The email could not be sent: ") + result.error, MsgButtons::Ok,
                         MsgIcon::Critical, QStringLiteral("Error"));
    }
    // Reports success and failure alike, but only for an attempt that ran to its end; the early
    // returns above emit nothing.
    emit mailDone(result.sent);
}

void frmFTP::Command3_Click() {
    const QString address = webAddress(settings_.productPage);
    // With no usable address the view keeps the page it has.
    if (address.isEmpty()) return;
    web1->setUrl(QUrl(address));
}

} // namespace lw
