// Form5, the main window: a shaped picture window on which the user chooses a team, a kit type
// or a referee kit and a kit bitmap, and starts the jobs. It holds its controls, the start-up
// (Form_Load), the small handlers of its controls, the key watch and the banner.
#pragma once

#include "core/kittarget.h"
#include "core/processlist.h"
#include "core/teamlist.h"
#include "frame/archiveruns.h"
#include "frame/jobcontrols.h"
#include "frame/shapedwindow.h"
#include "minikits/minikit_window.h"
#include "sharing/sharing_window.h"
#include "workshop/help_window.h"
#include "workshop/kit_exporter_window.h"
#include "workshop/team_editor.h"

#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <future>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace lw {

class Form7;

class ClickLabel;
struct KitJobOutcome;
class PictureSet;

class Form5 : public ShapedWindow {
    Q_OBJECT
public:
    // Builds the controls and runs the load; the timers run from then on.
    explicit Form5(QWidget* parent = nullptr);
    ~Form5() override;

    // Controls, by their Windows form names.
    QComboBox* Combo1 = nullptr; // resolution
    QComboBox* Combo2 = nullptr; // team list
    QComboBox* Combo3 = nullptr; // kit type
    QComboBox* Combo4 = nullptr; // referee kits, under Combo3
    QCheckBox* Check1 = nullptr; // "Windowed"
    QCheckBox* Check2 = nullptr; // referee switch
    QCheckBox* Check3 = nullptr; // "Force rebuild"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    ClickLabel* Label6 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Image2 = nullptr;
    ClickLabel* Image4 = nullptr;
    ClickLabel* Image5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command25 = nullptr;
    QPushButton* Command26 = nullptr;
    QPushButton* Command30 = nullptr;
    QPushButton* Command31 = nullptr;
    QPushButton* Command32 = nullptr;
    QListWidget* List1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QFrame* Line5 = nullptr;
    QTimer* Timer1 = nullptr; // key watch, 100 ms
    QTimer* Timer2 = nullptr; // first banner, 500 ms

    // The window's variables.
    int numero = 0;
    QString GameFolder;
    QString TempworkFile;
    QString KitNumber;
    int KitOption = 0;
    QString KitBitmapPath;
    QList<qint64> ProcessIds;
    // The kit target of the last kit job, and the command line last handed to a launcher.
    QString BigFile;
    QString TextureFile;
    QString CmdLine;

    // The companion windows while loaded (null otherwise).
    Form4* form4() const { return form4_; }
    Form6* form6() const { return form6_; }
    Form1* form1() const { return form1_; }
    Form2* form2() const { return form2_; }
    frmFTP* sharingWindow() const { return sharing_; }

    // Event procedures.
    void Form_Load();
    void Combo1_Click();
    void Combo2_Click();
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command25_Click();
    void Command26_Click();
    void Command30_Click();
    void Command31_Click();
    void Command32_Click();
    void Image4_Click();
    void Image5_Click();
    void Label6_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Form_MouseDown(Qt::MouseButton button, const QPoint& globalPos) override;

    // Procedures no control calls, kept with the window.
    void OpenFanSite();
    void OpenFanSite2();
    void OpenDownloadsPage();
    void OpenForumsPage();
    void OpenShopPage();
    void ShowHelpWindow();
    void ShowAbsentForm();

    // Refills List1 (from `processes` when given) and selects its first item.
    QList<ProcessEntry> ListProcesses(std::optional<QList<ProcessEntry>> processes = std::nullopt);
    // Fills the team list from teams.ini; the failure when the file is there but gives no list.
    Result<void, TeamListError> LoadTeams();
    // The team, kit type and referee kit the lists show now.
    KitChoice kitChoice() const;
    // The selection controls and the job buttons, switched off while a job runs.
    QList<QWidget*> jobControls() const;
    // The banner: a random one of the five pictures in Form6, below the window.
    void ShowBanner();
    // Puts the minikit importer at the window's right edge, loading it (hidden) when not loaded.
    void DockMinikitImporter();
    // Unloads the minikit importer and shows it again, so its load reads the team list anew (it
    // keeps its list while an import runs).
    void ReloadMinikitImporter();

    // Loads the hidden picture store Form4 when it is not loaded (its load may end a renderer
    // and unload it again).
    void LoadPictureStore();

protected:
    void paintOver(QPainter& painter) override;

private:
    void buildControls(PictureSet& pictures);
    void unloadForm6();
    // A view button: previews the kit of the current choice in its view; returns when the
    // renderer has ended.
    void ViewButton(int view);
    void showKitJobOutcome(const KitJobOutcome& outcome);
    // The tool runner of a kit job: the job controls go off before its first tool run.
    ToolRunner offWhileRunning(std::optional<DisabledControls>& disabled) const;
    // The busy notice, over the window: shown by MAKE A KIT's steps and while a job waits for
    // another program; a wait's text gives way to the step it interrupted when the wait is over.
    // An empty text leaves the label as it is.
    void showBusy(const QString& text);
    void busyWaitOver();

    // The first process list, taken while the window is built.
    std::future<QList<ProcessEntry>> startList_;
    QPointer<Form4> form4_;
    QPointer<Form6> form6_;
    QPointer<Form1> form1_;
    QPointer<Form2> form2_;
    QPointer<frmFTP> sharing_;
    QRandomGenerator rng_;
    std::unique_ptr<Form7> busy_;
    QString stepBeforeWait_;
    bool busyForWait_ = false; // the notice is up only for a wait
};

} // namespace lw
