// The team list editor window.
#include "workshop/team_editor.h"

#include "frame/dialogs.h"
#include "frame/formcontrols.h"
#include "frame/sortedcombo.h"
#include "workshop/banner_pictures.h"
#include "workshop/window_processes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace lw {

namespace {
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    return l;
}
} // namespace

Form4::Form4(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral(" Add / Delete Teams to LW Database"));
    setFixedSize(520, 330);

    Label1 = label(this, "Label1", QStringLiteral("Add / Delete Teams to LW Database"), QRect(16, 12, 400, 24));
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPixelSize(15);
    Label1->setFont(heading);
    Label2 = label(this, "Label2", QStringLiteral("Team Name"), QRect(16, 50, 100, 20));
    Label3 = label(this, "Label3", QStringLiteral("Kit Number"), QRect(16, 84, 100, 20));

    Text1 = new QLineEdit(QStringLiteral("New Team"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(120, 48, 180, 24);
    Text2 = new QLineEdit(QStringLiteral("Team ID"), this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(120, 82, 80, 24);

    Command1 = pictureButton(this, QStringLiteral("Command1"), QStringLiteral("\\button_add_team.png"),
                             QRect(210, 81, 90, 26), QStringLiteral("Add"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(16, 126, 184, 24);
    Command2 = pictureButton(this, QStringLiteral("Command2"), QStringLiteral("\\button_delete_team.png"),
                             QRect(210, 125, 90, 26), QStringLiteral("Delete"));
    Command26 = pictureButton(this, QStringLiteral("Command26"), QStringLiteral("\\button_end_program.png"),
                              QRect(482, 12, 22, 22), QStringLiteral("X"));
    Command26->setToolTip(QStringLiteral("End Program"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(16, 166, 284, 148);

    QLabel** images[] = {&Image1, &Image2, &Image3, &Image4, &Image5};
    for (int i = 0; i < bannerCount; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        image->setGeometry(316, 48 + i * 54, 192, 40);
        image->setScaledContents(true);
        image->setPixmap(bannerPicture(i));
        *images[i] = image;
    }

    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form4::Command2_Click);
    connect(Command26, &QPushButton::clicked, this, &Form4::Command26_Click);
}

QList<ProcessEntry> Form4::ListProcesses() {
    return fillProcessList(List1, ProcessIds);
}

void Form4::Form_Load() {
    ListProcesses();
    const QList<ProcessEntry> processes = ListProcesses();
    if (firstRenderer(processes) < 0 || !endFirstRenderer(processes)) return;
    ListProcesses();
    emit rendererEnded();
    emit unloadRequested();
}

void Form4::LoadTeams() {
    fillSortedCombo(Combo1, teamsOrNone(loadTeams()));
}

void Form4::Command1_Click() {
    finishRewrite(addTeam(Text1->text(), Text2->text()));
}

void Form4::Command2_Click() {
    if (dialogs().MsgBox(this, QStringLiteral("Are you sure you want to delete this team?"), MsgButtons::YesNo) ==
        MsgAnswer::No)
        return;
    finishRewrite(deleteTeam(Combo1->currentText()));
}

void Form4::finishRewrite(const Result<void, QString>& rewritten) {
    if (!rewritten) {
        dialogs().MsgBox(this, rewritten.error());
        return;
    }
    LoadTeams();
    if (Combo1->count() > 0) Combo1->setCurrentIndex(0);
    emit teamsChanged();
    emit unloadRequested();
}

void Form4::Command26_Click() {
    emit unloadRequested();
}

} // namespace lw
