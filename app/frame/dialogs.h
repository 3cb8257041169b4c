// Message boxes, input boxes and file choosers go through this one interface, so windows stay
// testable: the program installs QtDialogs, tests install ScriptedDialogs and set the answers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace lw {

enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// Values as a Windows message box returns them.
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An empty title shows the program's name ("loomwright").
    virtual MsgAnswer MsgBox(QWidget* parent, const QString& text, MsgButtons buttons = MsgButtons::Ok,
                             MsgIcon icon = MsgIcon::None, const QString& title = QString()) = 0;
    // The typed text; empty when cancelled (as a Windows input box).
    virtual QString InputBox(QWidget* parent, const QString& prompt, const QString& title = QString(),
                             const QString& defaultText = QString()) = 0;
    // The chosen file's full path; empty when cancelled. `filter` is in the Windows form
    // ("bmp files (.bmp)|*.bmp"); qtFilter() converts it.
    virtual QString OpenFileName(QWidget* parent, const QString& filter, const QString& folder = QString(),
                                 const QString& title = QString()) = 0;
    // Asks nothing about an existing file: the caller asks before replacing it.
    virtual QString SaveFileName(QWidget* parent, const QString& filter, const QString& folder = QString(),
                                 const QString& title = QString()) = 0;
    // A folder's full path; empty when cancelled.
    virtual QString FolderName(QWidget* parent, const QString& folder = QString(),
                               const QString& title = QString()) = 0;
};

// The real dialogs. Their texts are shown as plain text, never as rich text.
class QtDialogs : public Dialogs {
public:
    MsgAnswer MsgBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;
    QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText) override;
    QString OpenFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) override;
    QString SaveFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) override;
    QString FolderName(QWidget* parent, const QString& folder, const QString& title) override;
};

// Answers from queues that a test fills before it clicks; every dialog shown is recorded.
// With an empty queue a message box gives its first button, an input box and a file chooser
// give "" (cancel).
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum Kind { Message, Input, OpenFile, SaveFile, Folder } kind;
        QString text; // message or prompt, or the filter for file choosers
        QString title;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
    };

    void nextAnswer(MsgAnswer answer) { answers_.append(answer); }
    void nextInput(const QString& text) { inputs_.append(text); }
    void nextFile(const QString& path) { files_.append(path); }
    void nextFolder(const QString& path) { folders_.append(path); }

    const QList<Shown>& shown() const { return shown_; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    void clear() {
        shown_.clear();
        answers_.clear();
        inputs_.clear();
        files_.clear();
        folders_.clear();
    }

    MsgAnswer MsgBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;
    QString InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText) override;
    QString OpenFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) override;
    QString SaveFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) override;
    QString FolderName(QWidget* parent, const QString& folder, const QString& title) override;

private:
    QList<MsgAnswer> answers_;
    QStringList inputs_;
    QStringList files_;
    QStringList folders_;
    QList<Shown> shown_;
};

// "bmp files (.bmp)|*.bmp|All|*.*" -> "bmp files (.bmp) (*.bmp);;All (*.*)"
QString qtFilter(const QString& windowsFilter);

// The dialogs the program uses (QtDialogs unless a test installed others; not owned).
void setDialogs(Dialogs* dialogs);
Dialogs& dialogs();

} // namespace lw
