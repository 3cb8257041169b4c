// Form1, the minikit importer: a small shaped window where the user picks a team, a kit and a
// bitmap and imports the bitmap as the team's minikit. It loads when it is made (also when the
// main window's drag makes it, hidden) and deletes itself when unloaded, never during an import.
#pragma once

#include "frame/shapedwindow.h"
#include "frame/transform.h"
#include "jobs/importminikit.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace lw {

class Form1 : public ShapedWindow {
    Q_OBJECT
public:
    // Builds the controls and runs the load; the window stays hidden until shown. The owner's
    // `jobControls` are switched off with the window's own while an import runs.
    explicit Form1(QWidget* parent = nullptr, std::function<QList<QWidget*>()> jobControls = {});

    QLabel* Label21 = nullptr;        // "Bitmap to be imported", then "Kit Number " + id
    QLabel* Label17 = nullptr;        // "Team"
    QComboBox* Combo2 = nullptr;      // teams, sorted, item data = team id
    QLabel* Label18 = nullptr;        // "Select Kit "
    QComboBox* Combo3 = nullptr;      // "Home Kit", "Away Kit", "Third Kit"
    QPushButton* Command32 = nullptr; // load bitmap
    QPushButton* Command30 = nullptr; // import
    QLabel* Picture1 = nullptr;       // the minikit bitmap
    QPushButton* Command26 = nullptr; // close
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;

    QString MinikitPath;

    void Form_Load();
    void LoadTeams();
    void Combo2_Click();
    void Command26_Click();
    void Command30_Click();
    void Command32_Click();

private:
    void buildControls();
    void showBitmap(const QString& path);

    std::function<QList<QWidget*>()> ownerJobControls_;
};

} // namespace lw
