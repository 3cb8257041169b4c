// The real dialogs on Qt widgets, the scripted ones for tests, and the Windows filter form ("Text|*.ext|...").
#include "frame/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace lw {

namespace {
// Asks the user for answers, texts, files and folders through one interface with two
// implementations. The Qt one turns each request into a modal dialog and its result back into the
// program's own values; the scripted one records the request and answers from queues filled
// beforehand. Both take the possible answers of a message from the same table. Callers get the
// installed implementation from dialogs(), which falls back to the Qt one, so a test has to
// install its own before the code it runs asks for anything.
QString titleOr(const QString& title) {
    return title.isEmpty() ? QStringLiteral("loomwright") : title;
}

// The order matters: the first answer is the default button and the scripted fallback, and the
// last is what a message without Cancel gives when no button matches. For YesNo these are Yes and
// No.
QList<MsgAnswer> answersOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
    }
    return {MsgAnswer::Ok};
}

QMessageBox::StandardButton qtButton(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Abort: return QMessageBox::Abort;
    case MsgAnswer::Retry: return QMessageBox::Retry;
    case MsgAnswer::Ignore: return QMessageBox::Ignore;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// Each scripted answer is used up by one call, in the order queued; once the queue is empty, every
// further call gets the fallback.
template <typename T>
T takeFirstOr(QList<T>& queue, T fallback) {
    return queue.isEmpty() ? fallback : queue.takeFirst();
}
} // namespace

QString qtFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Texts and patterns alternate, so the step is two, and a last text without a pattern is
    // dropped. "Textures|*.fsh;*.tga|All|*.*" becomes "Textures (*.fsh *.tga);;All (*.*)". An
    // empty filter stays empty.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

MsgAnswer QtDialogs::MsgBox(QWidget* parent, const QString& text, MsgButtons buttons, MsgIcon icon,
                            const QString& title) {
    // Made without buttons, so that it shows just those of the answer table added below.
    QMessageBox box(qtIcon(icon), titleOr(title), text, QMessageBox::NoButton, parent);
    // Texts may hold server replies and file names: never taken as rich text.
    box.setTextFormat(Qt::PlainText);
    const QList<MsgAnswer> answers = answersOf(buttons);
    for (MsgAnswer answer : answers) box.addButton(qtButton(answer));
    box.setDefaultButton(qtButton(answers.first()));
    const int clicked = box.exec();
    // exec gives the code of the standard button clicked, which is looked up among the answers
    // offered.
    for (MsgAnswer answer : answers) {
        if (clicked == qtButton(answer)) return answer;
    }
    // Closed by its window button: it gives Cancel when there is one, else the only button.
    return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : answers.last();
}

QString QtDialogs::InputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText) {
    QInputDialog box(parent);
    box.setWindowTitle(titleOr(title));
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // The prompt may name a server's file: never taken as rich text.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    // A cancelled box and an accepted empty text both come back empty, so a caller cannot tell
    // them apart by that.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString QtDialogs::OpenFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) {
    // Cancelling gives an empty name. Unlike in MsgBox, an empty title is passed on to Qt as it
    // is.
    return QFileDialog::getOpenFileName(parent, title, folder, qtFilter(filter));
}

QString QtDialogs::SaveFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) {
    // Callers ask before they replace a file (through this interface, so tests answer it).
    return QFileDialog::getSaveFileName(parent, title, folder, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::FolderName(QWidget* parent, const QString& folder, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& shown : shown_) {
        // Only message boxes count here, in the order shown; requests for input, files and folders
        // are left out.
        if (shown.kind == Shown::Message) texts << shown.text;
    }
    return texts;
}

MsgAnswer ScriptedDialogs::MsgBox(QWidget*, const QString& text, MsgButtons buttons, MsgIcon icon,
                                  const QString& title) {
    shown_.append({Shown::Message, text, title, buttons, icon});
    // With nothing queued the test gets the default button's answer, such as Yes for YesNoCancel.
    return takeFirstOr(answers_, answersOf(buttons).first());
}

QString ScriptedDialogs::InputBox(QWidget*, const QString& prompt, const QString& title, const QString&) {
    // The default text is neither recorded nor returned: without a queued input the result is
    // empty, as after a cancel.
    shown_.append({Shown::Input, prompt, title, MsgButtons::OkCancel, MsgIcon::None});
    return takeFirstOr(inputs_, QString());
}

QString ScriptedDialogs::OpenFileName(QWidget*, const QString& filter, const QString&, const QString& title) {
    // The filter is kept in its Windows form, before any conversion, so tests compare it with what
    // the caller passed.
    shown_.append({Shown::OpenFile, filter, title, MsgButtons::OkCancel, MsgIcon::None});
    return takeFirstOr(files_, QString());
}

QString ScriptedDialogs::SaveFileName(QWidget*, const QString& filter, const QString&, const QString& title) {
    shown_.append({Shown::SaveFile, filter, title, MsgButtons::OkCancel, MsgIcon::None});
    // Open and save requests draw from the same queue, so a test must queue their names in the
    // order in which both kinds are asked.
    return takeFirstOr(files_, QString());
}

QString ScriptedDialogs::FolderName(QWidget*, const QString& folder, const QString& title) {
    // The text recorded here is the starting folder, as this request has no filter or prompt.
    shown_.append({Shown::Folder, folder, title, MsgButtons::OkCancel, MsgIcon::None});
    return takeFirstOr(folders_, QString());
}

namespace {
// Gives a reference to the one shared pointer, so that it can be replaced as well as read. Being
// local to the function, it is set up in time even for a call made during static initialisation.
Dialogs*& installedDialogs() {
    static Dialogs* dialogs = nullptr;
    return dialogs;
}
} // namespace

void setDialogs(Dialogs* dialogs) {
    // Only the pointer is kept and nothing is deleted: the object stays the caller's and must live
    // as long as it is installed. Passing null brings the Qt dialogs back at the next use.
    installedDialogs() = dialogs;
}

Dialogs& dialogs() {
    if (!installedDialogs()) {
        // Built when first needed and kept until the program ends; later fallbacks use the same
        // object again.
        static QtDialogs real;
        installedDialogs() = &real;
    }
    return *installedDialogs();
}

} // namespace lw
