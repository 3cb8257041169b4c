// The main window's small handlers: the option boxes and the settings they write, the referee
// switch, the team choice, navigation, the bitmap picker, web links, the key watch, the banner
// and "End Program".
#include "workshop/main_window.h"

#include "core/kitbitmap.h"
#include "core/settingsstore.h"
#include "core/teamlist.h"
#include "core/tempwork.h"
#include "core/weblinks.h"
#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/keystate.h"
#include "frame/launcher.h"
#include "frame/openurl.h"
#include "sharing/sharing_window.h"
#include "workshop/banner_pictures.h"
#include "workshop/help_window.h"
#include "workshop/team_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace lw {

namespace {

void saveOption(const char* key, int value) {
    settings().saveSetting(QLatin1String(mainsettings::app), QStringLiteral("OPTIONS"), QLatin1String(key),
                           QString::number(value));
}

int boxValue(const QCheckBox* check) {
    return check->isChecked() ? 1 : 0;
}

} // namespace

void Form5::Check1_Click() {
    saveOption("Windowed", boxValue(Check1));
}

void Form5::Check3_Click() {
    saveOption("FORCE", boxValue(Check3));
}

void Form5::Combo1_Click() {
    saveOption("Resolution", Combo1->currentIndex());
}

void Form5::Check2_Click() {
    const bool referee = Check2->isChecked();
    Combo2->setEnabled(!referee);
    Combo3->setVisible(!referee);
}

void Form5::Combo2_Click() {
    setFittedText(Label21, QString::number(Combo2->currentData().toInt()));
    Combo3->setEnabled(!isRefereeRecord(Combo2->currentText()));
}

void Form5::Command1_Click() {
    if (!form1_) DockMinikitImporter();
    form1_->show();
}

void Form5::DockMinikitImporter() {
    if (!form1_) form1_ = new Form1(this, [this] { return jobControls(); });
    const QRect frame = frameGeometry();
    form1_->move(frame.left() + frame.width(), frame.top());
}

void Form5::ReloadMinikitImporter() {
    if (form1_) {
        if (ProcedureGuard::busy(form1_)) return;
        delete form1_.data();
    }
    Command1_Click();
}

// "Send Your Kits", modeless; a window already open is brought to the front as it is.
void Form5::Command8_Click() {
    if (!sharing_) sharing_ = new frmFTP(this);
    sharing_->show();
    sharing_->raise();
    sharing_->activateWindow();
}

void Form5::Command3_Click() {
    if (Check2->isChecked()) dialogs().MsgBox(this, QStringLiteral("Not available for referee kits"));
}

void Form5::Command25_Click() {
    showMinimized();
    if (form6_) form6_->hide();
    if (form1_) form1_->close(); // waits for the end of an import
}

void Form5::Command4_Click() {
    const QList<ProcessEntry> processes = ListProcesses();
    if (List1->currentRow() < 0 || firstRenderer(processes) < 0) return;
    if (!endFirstRenderer(processes)) return;
    ListProcesses();
}

void Form5::Command26_Click() {
    Command4_Click();
    if (const QString last = clearTempwork(); !last.isEmpty()) TempworkFile = last;
    // A running tool is left to finish; the job it belongs to takes no further step.
    quitWhenIdle();
}

void Form5::Command32_Click() {
    const QString file = dialogs().OpenFileName(this, QStringLiteral("bmp files (.bmp)|*.bmp"));
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        dialogs().MsgBox(this, QStringLiteral("This file cannot be read as a picture:\n") + file, MsgButtons::Ok,
                         MsgIcon::Exclamation);
        return;
    }
    // The pick holds even when the copy fails: MAKE A KIT uses the picked file and copies it again.
    Image2->setPixmap(QPixmap::fromImage(image));
    KitBitmapPath = file;
    settings().saveSetting(QLatin1String(mainsettings::demoApp), QStringLiteral("OPTION"), QStringLiteral("KITPATH"),
                           file);
    if (const auto copied = replaceKitBitmap(file); !copied)
        dialogs().MsgBox(this, QStringLiteral("The bitmap could not be copied to camiseta.bmp: ") + copied.error(),
                         MsgButtons::Ok, MsgIcon::Exclamation);
}

void Form5::Image4_Click() {
    OpenUrl(this, webPageAddress(WebPage::NetworkSecond));
}
void Form5::Image5_Click() {
    OpenUrl(this, webPageAddress(WebPage::FanCommunity));
}
void Form5::Label6_Click() {
    OpenUrl(this, webPageAddress(WebPage::CreditedSite));
}
void Form5::OpenFanSite() {
    OpenUrl(this, webPageAddress(WebPage::FanCommunity));
}
void Form5::OpenFanSite2() {
    OpenUrl(this, webPageAddress(WebPage::FanCommunity));
}
void Form5::OpenDownloadsPage() {
    OpenUrl(this, webPageAddress(WebPage::NetworkDownloads));
}
void Form5::OpenForumsPage() {
    OpenUrl(this, webPageAddress(WebPage::NetworkForums));
}
void Form5::OpenShopPage() {
    OpenUrl(this, webPageAddress(WebPage::NetworkShop));
}

void Form5::ShowHelpWindow() {
    if (!form6_) form6_ = new Form6([this] { return numero; }, this);
    form6_->show();
    form6_->move(form6_->x(), frameGeometry().top() + frameGeometry().height());
}

// The window it would show does not exist in this system.
void Form5::ShowAbsentForm() {}

void Form5::Timer1_Timer() {
    if (anyWatchedKeyDown(keyState())) Command4_Click();
}

void Form5::Timer2_Timer() {
    rng_.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    ShowBanner();
    Timer2->stop();
}

void Form5::Form_MouseDown(Qt::MouseButton button, const QPoint& globalPos) {
    unloadForm6();
    // Any button drags and the banner follows the release of that button; only a drag with the
    // left button takes the minikit importer along to the window's right edge.
    MoveForm(
        this,
        [this, button] {
            ShowBanner();
            if (button == Qt::LeftButton) DockMinikitImporter();
        },
        globalPos, button);
}

void Form5::unloadForm6() {
    delete form6_;
}

void Form5::LoadPictureStore() {
    if (form4_) return;
    auto* store = new Form4(this);
    form4_ = store;
    connect(store, &Form4::rendererEnded, Timer1, &QTimer::stop);
    connect(store, &Form4::teamsChanged, this, &Form5::ReloadMinikitImporter);
    connect(store, &Form4::unloadRequested, this, [this, store] {
        if (form4_ == store) form4_.clear();
        store->hide();
        store->deleteLater();
    });
    store->Form_Load();
}

void Form5::ShowBanner() {
    numero = static_cast<int>(rng_.generateDouble() * bannerCount);
    // The store's load may end a renderer and unload it again; the pictures are held apart
    // from it, so the banner shows all the same.
    LoadPictureStore();
    if (!form6_) form6_ = new Form6([this] { return numero; }, this);
    form6_->setPicture(bannerPicture(numero));
    const QRect frame = frameGeometry();
    form6_->move(frame.left() + twipsToPixels(400), frame.top() + frame.height());
    form6_->show();
}

} // namespace lw
