// Helpers of the MAKE A KIT window tests: a generated demo game whose program folder holds the
// shipped data files and the real patcher and nardex1 behind small wrappers, the main window
// started on it, a kit chosen and a bitmap picked as the user does, and the game's files read
// back.
#pragma once

#include "host/durablesave.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace lwtest {

inline const QString kitPrefix = QStringLiteral("playerkittexobj.texobj463104248046875__texture23__");

// A shell script standing in for `tool`: logs its command line to tools.log beside it, then, for
// the step that `step` (shell text) names, exits with `failStatus` when a file "fail-<step>" lies
// there, and while a file "hold-<step>" lies there, leaves "held-<step>" and waits for the hold to
// be removed. Then it runs the real tool.
inline QByteArray toolWrapper(const char* tool, const char* step, int failStatus) {
    return QByteArray("#!/bin/sh\ndir=$(dirname \"$0\")\necho \"") + tool +
           " $*\" >> \"$dir/tools.log\"\nstep=" + step + "\n[ -e \"$dir/fail-$step\" ] && exit " +
           QByteArray::number(failStatus) +
           "\nif [ -e \"$dir/hold-$step\" ]; then\n  : > \"$dir/held-$step\"\n"
           "  while [ -e \"$dir/hold-$step\" ]; do sleep 0.01; done\nfi\nexec \"$dir/real-" +
           tool + "\" \"$@\"\n";
}

// Writes an executable script; false when it could not be written whole.
inline bool writeScript(const QString& path, const QByteArray& text) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size()) return false;
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// Types `text` into an editable combo box's field as the user does: everything selected, then
// the keys.
inline void typeInto(QComboBox* box, const QString& text) {
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->lineEdit(), text);
    QCOMPARE(box->currentText(), text);
}

// Clicks the box when its tick is not `ticked` yet.
inline void setTicked(QCheckBox* box, bool ticked) {
    if (box->isChecked() != ticked) QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->isChecked(), ticked);
}

// The non-empty lines of a log file.
inline QStringList logLines(const QString& path) {
    return QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Names of the files that differ between two snapshots: changed, removed or added.
inline QStringList changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
    QStringList names;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()) || after.value(it.key()) != it.value()) names.append(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) names.append(it.key());
    return names;
}

inline QImage kitBitmap(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    QPainter p(&image);
    p.fillRect(QRect(w / 4, 0, w / 8, h), QColor(250, 250, 250));
    p.fillRect(QRect(0, h / 2, w, h / 16), QColor(200, 20, 40));
    return image;
}

// The window fixture on the generated demo game, its program folder holding the shipped data
// files and the real patcher and nardex1 behind the tool wrappers.
class MakeKitGame : public WindowFixture {
protected:
    // A failure fails the running test.
    void setUpGame() {
        setUpWindows(0);
        if (QTest::currentTestFailed()) return;
        installShippedFiles();
        QVERIFY(QFile::copy(QStringLiteral(NARDEX1_EXE), file(QStringLiteral("real-nardex1"))));
        QVERIFY(QFile::copy(QStringLiteral(PATCHER_EXE), file(QStringLiteral("real-patcher"))));
        const struct {
            const char* name;
            QByteArray text;
        } wrappers[] = {
            {"nardex1",
             toolWrapper("nardex1", "$(case \"$1\" in /i) echo insert;; /r) echo rebuild;; *) echo extract;; esac)",
                         1)},
            {"patcher", toolWrapper("patcher", "patcher", 3)},
        };
        for (const auto& w : wrappers) QVERIFY(writeScript(file(QLatin1String(w.name)), w.text));
    }
    void tearDownGame() { tearDownWindows(); }

    // Leaves a file whose presence tells a tool wrapper to fail or to wait.
    bool mark(const QString& name) const { return writeAll(file(name), QByteArray()); }
    QStringList toolLog() const { return logLines(file(QStringLiteral("tools.log"))); }
    QString bitmap(int w, int h) {
        const QString path = root_->filePath(QStringLiteral("kit%1x%2.bmp").arg(w).arg(h));
        if (!QFile::exists(path)) kitBitmap(w, h).save(path, "BMP");
        return path;
    }
    // A picture of kit size that Qt reads but that is no bitmap.
    QString pngNamedBmp() {
        const QString path = root_->filePath(QStringLiteral("kitpng.bmp"));
        if (!QFile::exists(path)) kitBitmap(512, 256).save(path, "PNG");
        return path;
    }
    // Extracts an entry of an archive with the real tool into the temporary folder.
    QByteArray entry(const QString& archive, const QString& name) {
        const QString out = root_->filePath(QStringLiteral("entry.out"));
        QFile::remove(out);
        QProcess::execute(file(QStringLiteral("real-nardex1")), {QStringLiteral("/e"), file(archive), name, out});
        return readAll(out);
    }
    // The game's files MAKE A KIT may change, by name relative to the game folder.
    QMap<QString, QByteArray> gameFiles() const { return kitGameFiles(game(), program()); }
    // Temporary files of the durable save helper left in the program folder.
    QStringList leftTemporaries() const {
        return QDir(program()).entryList({QLatin1String(durable::tempPrefix) + QLatin1Char('*')},
                                         QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<lw::Form5> start() {
        auto form = startMainWindow();
        form->show();
        return form;
    }
    void choose(lw::Form5& form, int team, int kitType) {
        form.Combo2->setCurrentIndex(form.Combo2->findData(team));
        form.Combo3->setCurrentIndex(kitType);
    }
    void pickBitmap(lw::Form5& form, const QString& path) {
        dialogs_.nextFile(path);
        QTest::mouseClick(form.Command32, Qt::LeftButton);
        QCOMPARE(form.KitBitmapPath, path);
    }
};

} // namespace lwtest
