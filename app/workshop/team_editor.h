// Form4, the team list editor: adds and deletes teams of teams.ini. No window shows it; it is
// loaded hidden as the store of the banner pictures, and its load ends a running renderer.
#pragma once

#include "core/processlist.h"
#include "gameformats/result.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lw {

class Form4 : public QWidget {
    Q_OBJECT
public:
    explicit Form4(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // heading
    QLabel* Label2 = nullptr; // "Team Name"
    QLabel* Label3 = nullptr; // "Kit Number"
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command26 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QList<qint64> ProcessIds;

    // Runs once after the owner has connected the signals.
    void Form_Load();
    void LoadTeams();
    QList<ProcessEntry> ListProcesses();

    void Command1_Click();
    void Command2_Click();
    void Command26_Click();

signals:
    // The load ended a renderer: the main window's key watch is to be switched off.
    void rendererEnded();
    // The window unloads itself; its owner destroys it.
    void unloadRequested();
    // teams.ini was rewritten: windows that read it at their load read it anew.
    void teamsChanged();

private:
    // After an add or a delete: the error's message, or the list read anew and the unload.
    void finishRewrite(const Result<void, QString>& rewritten);
};

} // namespace lw
