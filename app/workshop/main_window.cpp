// The main window's controls and artwork: where each control sits on the window picture.
#include "workshop/main_window.h"

#include "core/weblinks.h"
#include "frame/formcontrols.h"
#include "frame/keystate.h"
#include "frame/launcher.h"
#include "frame/lockwait.h"
#include "workshop/busy_notice.h"
#include "workshop/help_window.h"
#include "workshop/team_editor.h"
#include "workshop/window_processes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace lw {

namespace {

// Client area 7440 x 5850 twips.
constexpr int formWidth = 7440 / 15;
constexpr int formHeight = 5850 / 15;

QCheckBox* box(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    // The boxes are too narrow to show their captions; a label beside each one names it.
    return place(new QCheckBox(text, parent), name, geometry);
}

ClickLabel* link(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = place(new ClickLabel(text, parent), name, geometry);
    setTextLook(label, goldColour, true);
    fitText(label);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

Form5::Form5(QWidget* parent) : ShapedWindow(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Loomwright 2004"));
    setFixedSize(formWidth, formHeight);
    startList_ = windowProcessesLater();
    // Waits for another program's change or kit job keep the windows live and say so.
    installEventLoopLockWaiter();
    connect(&waitNotice(), &WaitNotice::waiting, this, [this](const QString& text) {
        if (!isVisible()) return; // at start-up the window is not up yet
        if (busy_) {
            stepBeforeWait_ = busy_->Label1->text();
        } else {
            busyForWait_ = true;
        }
        showBusy(text);
    });
    connect(&waitNotice(), &WaitNotice::over, this, &Form5::busyWaitOver);
    PictureSet pictures({
        QStringLiteral("\\main_window.png"),
        QStringLiteral("\\button_view_front.png"),
        QStringLiteral("\\button_view_back.png"),
        QStringLiteral("\\button_view_side.png"),
        QStringLiteral("\\button_view_close.png"),
        QStringLiteral("\\button_pick_bitmap.png"),
        QStringLiteral("\\button_make_kit.png"),
        QStringLiteral("\\button_export_kit.png"),
        QStringLiteral("\\button_minikits.png"),
        QStringLiteral("\\button_send_kits.png"),
        QStringLiteral("\\button_minimize.png"),
        QStringLiteral("\\button_end_program.png"),
    });
    buildControls(pictures);
    setPicture(pictures.picture(QStringLiteral("\\main_window.png"))); // the largest: taken last
    Form_Load();
    keyState(); // the key watch hears keys from the start, not from its first tick
    Timer1->start();
    Timer2->start();
}

Form5::~Form5() = default;

void Form5::buildControls(PictureSet& pictures) {
    // Team and kit panel. Combo4 lies under Combo3 (created first, so Combo3 covers it).
    Combo2 = place(new QComboBox(this), "Combo2", QRect(80, 108, 174, 24));
    Combo4 = place(new QComboBox(this), "Combo4", QRect(80, 144, 150, 24));
    Combo4->setEditable(true);
    Combo4->setInsertPolicy(QComboBox::NoInsert);
    Combo4->setEditText(QStringLiteral("Combo2"));
    Combo3 = place(new QComboBox(this), "Combo3", QRect(80, 144, 174, 24));
    Combo1 = place(new QComboBox(this), "Combo1", QRect(80, 176, 92, 24));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setEditText(QStringLiteral("1024x768"));
    Check1 = box(this, "Check1", QStringLiteral("Windowed"), QRect(180, 180, 16, 16));
    Label3 = caption(this, "Label3", QStringLiteral("Windowed"), QRect(198, 178, 64, 20));
    Check2 = box(this, "Check2", QString(), QRect(28, 208, 16, 16));
    Label2 = caption(this, "Label2", QStringLiteral(" Referee Kits"), QRect(44, 206, 96, 20));
    Check3 = box(this, "Check3", QString(), QRect(150, 208, 16, 16));
    Check3->setChecked(true);
    Label5 = caption(this, "Label5", QStringLiteral("Force rebuild"), QRect(168, 206, 92, 20));

    // Preview panel.
    Command2 =
        pictureButton(this, QStringLiteral("Command2"), pictures.picture(QStringLiteral("\\button_view_front.png")),
                      QRect(23, 272, 56, 26), QStringLiteral("Front"));
    Command2->setToolTip(QStringLiteral("Front"));
    Command5 =
        pictureButton(this, QStringLiteral("Command5"), pictures.picture(QStringLiteral("\\button_view_back.png")),
                      QRect(83, 272, 56, 26), QStringLiteral("Back"));
    Command6 =
        pictureButton(this, QStringLiteral("Command6"), pictures.picture(QStringLiteral("\\button_view_side.png")),
                      QRect(143, 272, 56, 26), QStringLiteral("Side"));
    Command7 =
        pictureButton(this, QStringLiteral("Command7"), pictures.picture(QStringLiteral("\\button_view_close.png")),
                      QRect(203, 272, 56, 26), QStringLiteral("Close"));

    // Bitmap panel.
    Image2 = place(new FormLabel(this), "Image2", QRect(290, 104, 182, 91));
    Image2->setScaledContents(true);
    Image2->setFrameShape(QFrame::Box);
    QPalette preview = Image2->palette();
    preview.setColor(QPalette::WindowText, chalkColour);
    preview.setColor(QPalette::Window, QColor(16, 36, 22, 160));
    Image2->setPalette(preview);
    Image2->setAutoFillBackground(true);
    Label21 = caption(this, "Label21", QStringLiteral("Bitmap to be imported"), QRect(290, 198, 182, 18));
    Label21->setAlignment(Qt::AlignCenter);
    Command32 =
        pictureButton(this, QStringLiteral("Command32"), pictures.picture(QStringLiteral("\\button_pick_bitmap.png")),
                      QRect(326, 222, 110, 28), QStringLiteral("Load bitmap"));
    Command30 =
        pictureButton(this, QStringLiteral("Command30"), pictures.picture(QStringLiteral("\\button_make_kit.png")),
                      QRect(306, 262, 150, 34), QStringLiteral("MAKE A KIT"));

    // Bottom panel.
    Command31 =
        pictureButton(this, QStringLiteral("Command31"), pictures.picture(QStringLiteral("\\button_export_kit.png")),
                      QRect(28, 330, 110, 28), QStringLiteral("Export kit"));
    Command1 =
        pictureButton(this, QStringLiteral("Command1"), pictures.picture(QStringLiteral("\\button_minikits.png")),
                      QRect(146, 330, 110, 28), QStringLiteral("Mini Kits"));
    Command1->setToolTip(QStringLiteral("Mini Kits"));
    Command8 =
        pictureButton(this, QStringLiteral("Command8"), pictures.picture(QStringLiteral("\\button_send_kits.png")),
                      QRect(264, 330, 110, 28), QStringLiteral("Send kits"));
    Command8->setToolTip(QStringLiteral("Send your kits to be published on TURFHALL"));
    Image4 = link(this, "Image4", QStringLiteral("TURFHALL"), QRect(386, 330, 90, 14));
    Image5 = link(this, "Image5", QStringLiteral("Kit fans"), QRect(386, 346, 90, 14));
    Label1 = caption(this, "Label1", QStringLiteral("Thanks to"), QRect(28, 364, 60, 14));
    Label6 = link(this, "Label6", creditedSiteName(), QRect(96, 364, 200, 14));

    // Title plate.
    Command25 =
        pictureButton(this, QStringLiteral("Command25"), pictures.picture(QStringLiteral("\\button_minimize.png")),
                      QRect(424, 30, 22, 22), QStringLiteral("_"));
    Command25->setToolTip(QStringLiteral("Minimize"));
    Command26 =
        pictureButton(this, QStringLiteral("Command26"), pictures.picture(QStringLiteral("\\button_end_program.png")),
                      QRect(450, 30, 22, 22), QStringLiteral("X"));
    Command26->setToolTip(QStringLiteral("End Program"));

    Line1 = line(this, "Line1", QRect(16, 75, 468, 1));
    Line2 = line(this, "Line2", QRect(16, 238, 250, 1));
    Line5 = line(this, "Line5", QRect(16, 316, 468, 1));

    // Beyond the right edge of the client area, out of the user's sight.
    Command3 = pictureButton(this, QStringLiteral("Command3"), QString(), QRect(528, 40, 110, 28),
                             QStringLiteral("Distribute"));
    Command3->setToolTip(QStringLiteral("The best way to distribute your kits."));
    Command4 = place(new QPushButton(QStringLiteral("Command4"), this), "Command4", QRect(528, 80, 80, 24));
    List1 = place(new QListWidget(this), "List1", QRect(512, 120, 200, 200));
    List1->setUniformItemSizes(true); // one line per process: a few hundred need no measuring each

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);

    // A list's click procedure runs when the user picks an item; the load runs it itself where
    // a selection in code would raise it. A box's runs whenever its value changes.
    connect(Combo1, &QComboBox::activated, this, &Form5::Combo1_Click);
    connect(Combo2, &QComboBox::activated, this, &Form5::Combo2_Click);
    connect(Check1, &QCheckBox::toggled, this, &Form5::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &Form5::Check2_Click);
    connect(Check3, &QCheckBox::toggled, this, &Form5::Check3_Click);
    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form5::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form5::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form5::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form5::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form5::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form5::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &Form5::Command8_Click);
    connect(Command25, &QPushButton::clicked, this, &Form5::Command25_Click);
    connect(Command26, &QPushButton::clicked, this, &Form5::Command26_Click);
    connect(Command30, &QPushButton::clicked, this, &Form5::Command30_Click);
    connect(Command31, &QPushButton::clicked, this, &Form5::Command31_Click);
    connect(Command32, &QPushButton::clicked, this, &Form5::Command32_Click);
    connect(Image4, &ClickLabel::clicked, this, &Form5::Image4_Click);
    connect(Image5, &ClickLabel::clicked, this, &Form5::Image5_Click);
    connect(Label6, &ClickLabel::clicked, this, &Form5::Label6_Click);
    connect(Timer1, &QTimer::timeout, this, &Form5::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form5::Timer2_Timer);
}

// Names of the lists, part of the window's artwork.
void Form5::paintOver(QPainter& painter) {
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xf5, 0xf5, 0xf0));
    painter.drawText(QRect(28, 108, 50, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Team"));
    painter.drawText(QRect(28, 144, 50, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kit"));
    painter.drawText(QRect(28, 176, 50, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Screen"));
}

} // namespace lw
