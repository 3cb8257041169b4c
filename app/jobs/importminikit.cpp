// The minikit import's steps. The runs on kits.big (taking the team's pack out, putting it back)
// have the minikit folder as their working folder; every other run has the work folder below it,
// where the team's pack and the copies of the templates lie meanwhile. Only the last run,
// nardex1 /i, changes kits.big, and it replaces the archive whole or not at all. Files in the work
// folder are scratch: the tools are told so, and neither they nor the import flush them to disk.
#include "jobs/importminikit.h"

#include "core/folders.h"
#include "core/minikitcommands.h"
#include "core/minikitpictures.h"
#include "core/wholefile.h"
#include "frame/archiveruns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace lw {

using namespace minikit;

namespace {

const QString importedText = QStringLiteral("Minikit Imported!");
const QString noBitmapText = QStringLiteral("First load a kit bitmap");
const QString noTeamText = QStringLiteral("First select a team");
const QString noKitText = QStringLiteral("First select a kit");
// Layout members of a team's pack; a template of these that is not shipped leaves the team's own.
const QStringList layoutExtensions = {QStringLiteral(".o"), QStringLiteral(".apt"), QStringLiteral(".const")};

// What became of the bitmap to import.
enum class BitmapTaken {
    Taken,
    None,      // no readable bitmap: there is nothing to import
    WrongSize, // not of a kit picture's size
    Failed,    // it could not be copied
};

class Import {
public:
    Import(const MinikitRequest& request, const ToolRunner& run)
        : request_(request), run_(run), folder_(minikitFolder()), work_(minikitWorkFolder()),
          kitsBig_(archiveInFolder(folder_, QStringLiteral("kits.big"))) {}

    MinikitOutcome go();

private:
    // The step failed: the message names it.
    bool fail(const QString& step) {
        failure_ = step;
        return false;
    }
    // Runs a tool, told that the work folder holds scratch; nothing when the user ended the program
    // meanwhile.
    std::optional<RunResult> run(ToolCommand command);
    // Runs a tool; false (with the step named, and the tool's reason) unless it ended with status
    // 0, or when the user ended the program meanwhile.
    bool tool(const ToolCommand& command, const QString& step);
    // An extraction by nardex1 out of `archive`: its exit status tells an archive that cannot be
    // read from one that lacks the member.
    bool extract(const ToolCommand& command, const QString& archive, const QString& step);
    // Working files are scratch: written with checks but not flushed to disk, and removed at the end.
    bool copy(const QString& from, const QString& to);
    bool write(const QString& path, const QByteArray& bytes);
    bool move(const QString& from, const QString& to);
    bool readFile(const QString& path, QByteArray& bytes, const QString& step);
    // The team's pack and its members, in the work folder; the pack beside kits.big.
    QString teamFile(const QString& extension) const { return workFile(stem_ + extension); }
    QString packBesideKitsBig() const { return folder_ + QLatin1Char('/') + stem_ + QStringLiteral(".big"); }
    QString workFile(const QString& name) const { return work_ + QLatin1Char('/') + name; }
    QString shipped(const QString& name) const { return resolvePath(folder_, name); }
    void removeWorkingFiles() const;

    BitmapTaken takeBitmap();
    bool prepareWorkFolder();
    bool takeTeamPictures();
    bool writeKitPictures();
    bool keepOtherPictures();
    bool buildTeamPack();
    bool putTeamPackBack();

    const MinikitRequest& request_;
    const ToolRunner& run_;
    const QString folder_;
    const QString work_;
    const QString kitsBig_; // kits.big as it is spelled in the minikit folder
    QString stem_;
    QString failure_;
    QString refusal_; // the bitmap cannot be a kit picture: said as it stands
    bool quitting_ = false;
    QByteArray template_;
    QByteArray teamPictures_;
    KitPictures pictures_;
};

std::optional<RunResult> Import::run(ToolCommand command) {
    command.environment.append(scratchFolderEntry(work_));
    RunResult result = run_(command);
    if (!result.quitting) return result;
    quitting_ = true;
    return std::nullopt;
}

bool Import::tool(const ToolCommand& command, const QString& step) {
    const std::optional<RunResult> result = run(command);
    if (!result) return false;
    return result->succeeded() ||
           fail(withToolReason(step + QStringLiteral(" (") + toolFailure(*result) + QLatin1Char(')'), *result));
}

bool Import::extract(const ToolCommand& command, const QString& archive, const QString& step) {
    const std::optional<RunResult> ran = run(command);
    if (!ran) return false;
    const RunResult& result = *ran;
    if (result.succeeded()) return true;
    if (result.status == RunResult::Status::Exited &&
        archiveExtractStatus(result.exitCode) == ExtractStatus::Unreadable)
        return fail(archive + QStringLiteral(" cannot be read: ") + toolReason(result));
    return fail(step + QStringLiteral(" (") + toolReason(result) + QLatin1Char(')'));
}

bool Import::copy(const QString& from, const QString& to) {
    const auto failed = [&](const QString& why) {
        return fail(QStringLiteral("couldn't copy '%1' to '%2': %3").arg(from, to, why));
    };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) return failed(source.errorString());
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) return failed(source.errorString());
    const Result<void, QString> written = writeScratch(to, bytes);
    return written || failed(written.error());
}

bool Import::write(const QString& path, const QByteArray& bytes) {
    const Result<void, QString> written = writeScratch(path, bytes);
    return written || fail(QStringLiteral("couldn't write '%1': %2").arg(path, written.error()));
}

// A rename within the minikit folder, with no flush: the file is scratch.
bool Import::move(const QString& from, const QString& to) {
    const Result<void, QString> moved = renameScratch(from, to);
    return moved || fail(QStringLiteral("couldn't rename '%1' to '%2': %3").arg(from, to, moved.error()));
}

bool Import::readFile(const QString& path, QByteArray& bytes, const QString& step) {
    std::optional<QByteArray> read = readWhole(path);
    if (!read) return fail(step);
    bytes = std::move(*read);
    return true;
}

void Import::removeWorkingFiles() const {
    QDir(work_).removeRecursively();
    // The pack beside kits.big, and the members an earlier version left there.
    for (const QString& extension : QStringList{QStringLiteral(".big"), QStringLiteral(".fsh")} + layoutExtensions)
        QFile::remove(folder_ + QLatin1Char('/') + stem_ + extension);
}

// The picked bitmap replaces camiseta.bmp when it can be read and differs; the import needs a
// readable one of a kit picture's size. A bitmap of another size is refused before anything is
// copied.
BitmapTaken Import::takeBitmap() {
    const QString camiseta = minikitBitmapFile();
    // Each candidate is decoded once: the picked bitmap when it reads, else camiseta.bmp.
    QImage image = request_.bitmapPath.isEmpty() ? QImage() : QImageReader(request_.bitmapPath).read();
    const bool picked = !image.isNull();
    const QString bitmap = picked ? request_.bitmapPath : camiseta;
    if (!picked) image = QImageReader(camiseta).read();
    if (image.isNull()) return BitmapTaken::None;
    if (const QSize size = image.size(); size != QSize(pictureWidth, pictureHeight)) {
        refusal_ = QStringLiteral("A minikit bitmap must be %1x%2 pixels; %3 is %4x%5.")
                       .arg(pictureWidth)
                       .arg(pictureHeight)
                       .arg(QFileInfo(bitmap).fileName())
                       .arg(size.width())
                       .arg(size.height());
        return BitmapTaken::WrongSize;
    }
    if (picked && readWhole(request_.bitmapPath) != readWhole(camiseta)) {
        if (const auto copied = replaceByCopy(request_.bitmapPath, camiseta); !copied) {
            fail(copied.error());
            return BitmapTaken::Failed;
        }
    }
    return BitmapTaken::Taken;
}

// Fresh copies of the two templates: the shipped ones are never changed.
bool Import::prepareWorkFolder() {
    if (!QFileInfo::exists(shipped(QStringLiteral("kits.big"))))
        return fail(QStringLiteral("there is no kits.big in ") + folder_);
    if (!QDir().mkpath(work_))
        return fail(QStringLiteral("the folder ") + work_ + QStringLiteral(" could not be made"));
    if (!readFile(shipped(QStringLiteral("minikit.fsh")), template_,
                  QStringLiteral("the template minikit.fsh could not be read")))
        return false;
    if (const auto checked = verifyMinikitTemplate(template_); !checked)
        return fail(QStringLiteral("the template minikit.fsh ") + checked.error());
    return copy(shipped(QStringLiteral("kit.fsh")), workFile(QStringLiteral("kit.fsh")));
}

bool Import::takeTeamPictures() {
    const QString pack = stem_ + QStringLiteral(".big");
    const QString fsh = stem_ + QStringLiteral(".fsh");
    if (!extract(extractTeamPack(folder_, kitsBig_, *request_.teamId), QStringLiteral("kits.big"),
                 pack + QStringLiteral(" could not be taken out of kits.big")))
        return false;
    if (!QFileInfo::exists(packBesideKitsBig())) return fail(QStringLiteral("kits.big holds no ") + pack);
    // The pack is changed in the work folder, whose files the tools need not flush.
    if (!move(packBesideKitsBig(), teamFile(QStringLiteral(".big")))) return false;
    if (!extract(extractTeamPictures(work_, *request_.teamId), pack,
                 fsh + QStringLiteral(" could not be taken out of ") + pack))
        return false;
    if (!readFile(teamFile(QStringLiteral(".fsh")), teamPictures_, pack + QStringLiteral(" holds no ") + fsh))
        return false;
    const Result<KitPictures, QString> found = findKitPictures(teamPictures_);
    if (!found) return fail(fsh + QLatin1Char(' ') + found.error());
    pictures_ = *found;
    return true;
}

// Each kit picture through the template to a bitmap, then the user's bitmap over the chosen one.
bool Import::writeKitPictures() {
    const QString minikitCopy = workFile(QStringLiteral("minikit.fsh"));
    const QString written = workFile(QStringLiteral("0000.bmp"));
    for (int n = 1; n <= pictures_.count; ++n) {
        if (!write(minikitCopy, withKitPicture(template_, teamPictures_, pictures_, n))) return false;
        QFile::remove(written);
        const QString step = QStringLiteral("nardex could not write kit picture %1 as a bitmap").arg(n);
        if (!tool(minikitToBitmap(work_), step)) return false;
        if (!QFileInfo::exists(written)) return fail(step);
        QFile::remove(workFile(kitPictureBitmap(n)));
        if (!QFile::rename(written, workFile(kitPictureBitmap(n)))) return fail(step);
    }
    return copy(minikitBitmapFile(), workFile(kitPictureBitmap(request_.kitChoice + 1)));
}

// kit.fsh takes the three bitmaps (the third only when there is one: a team with two pictures
// and another kit chosen keeps the template's), then becomes the team's collection in its pack.
bool Import::buildTeamPack() {
    for (int n = 1; n <= kitPictureCount; ++n) {
        if (!QFileInfo::exists(workFile(kitPictureBitmap(n)))) continue;
        if (!tool(replaceKitPicture(work_, n),
                  QStringLiteral("nardex could not put kit picture %1 into kit.fsh").arg(n)))
            return false;
    }
    if (!keepOtherPictures()) return false;
    QStringList members{QStringLiteral(".fsh")};
    if (!copy(workFile(QStringLiteral("kit.fsh")), teamFile(QStringLiteral(".fsh")))) return false;
    for (const QString& extension : layoutExtensions) {
        const QString layout = shipped(QStringLiteral("kit") + extension);
        if (!QFileInfo::exists(layout)) continue;
        if (!copy(layout, teamFile(extension))) return false;
        members.append(extension);
    }
    for (const QString& extension : members) {
        const QString step =
            QStringLiteral("nardex could not update ") + stem_ + QStringLiteral(".big with ") + stem_ + extension;
        if (!tool(updateTeamPack(work_, *request_.teamId, extension), step)) return false;
    }
    return move(teamFile(QStringLiteral(".big")), packBesideKitsBig());
}

// The pictures not chosen went through a 24-bit bitmap, which loses their transparency: their
// records go back into kit.fsh as the team's collection holds them.
bool Import::keepOtherPictures() {
    const QString kitFsh = workFile(QStringLiteral("kit.fsh"));
    QByteArray rebuilt;
    if (!readFile(kitFsh, rebuilt, QStringLiteral("the rebuilt kit.fsh could not be read"))) return false;
    for (int n = 1; n <= pictures_.count; ++n) {
        if (n == request_.kitChoice + 1) continue;
        rebuilt = withTeamPicture(rebuilt, kitPictureName(n).toLatin1(), teamPictures_, pictures_, n);
        if (rebuilt.isEmpty())
            return fail(QStringLiteral("kit picture %1 could not be put back into kit.fsh as the team had it").arg(n));
    }
    return write(kitFsh, rebuilt);
}

bool Import::putTeamPackBack() {
    const QString kitsBig = shipped(QStringLiteral("kits.big"));
    const QString backup = minikitBackupFile();
    if (!QFileInfo::exists(backup)) {
        if (const auto copied = replaceByCopy(kitsBig, backup); !copied)
            return fail(QStringLiteral("kits.big could not be backed up: ") + copied.error());
    }
    return tool(insertTeamPack(folder_, kitsBig_, *request_.teamId),
                QStringLiteral("nardex1 could not put ") + stem_ + QStringLiteral(".big back into kits.big"));
}

MinikitOutcome Import::go() {
    const auto refusal = [](const QString& text) { return MinikitOutcome{false, false, text, MsgIcon::Critical}; };
    if (!request_.teamId) return refusal(noTeamText);
    if (request_.kitChoice < 0 || request_.kitChoice >= kitPictureCount) return refusal(noKitText);
    const BitmapTaken taken = takeBitmap();
    if (taken == BitmapTaken::WrongSize) return refusal(refusal_);
    if (taken == BitmapTaken::None) return refusal(noBitmapText);
    bool done = taken == BitmapTaken::Taken;
    if (done) {
        stem_ = teamStem(*request_.teamId);
        removeWorkingFiles();
        done = prepareWorkFolder() && takeTeamPictures() && writeKitPictures() && buildTeamPack() && putTeamPackBack();
        if (quitting_) return {false, true, QString(), MsgIcon::None};
        removeWorkingFiles();
    }
    if (done) return {true, false, importedText, MsgIcon::Information};
    return refusal(QStringLiteral("The minikit was not imported: ") + failure_ +
                   QStringLiteral(".\nkits.big was not changed."));
}

} // namespace

QString minikitFolder() {
    return programPath(QStringLiteral("\\gui\\kits"));
}

QString minikitBitmapFile() {
    return resolvePath(minikitFolder(), QStringLiteral("camiseta.bmp"));
}

bool readablePicture(const QString& path) {
    QImageReader reader(path);
    return !reader.read().isNull();
}

QString minikitWorkFolder() {
    return minikitFolder() + QStringLiteral("/minikit.work");
}

QString minikitBackupFile() {
    return resolvePath(minikitFolder(), QStringLiteral("kits.big.bak"));
}

MinikitOutcome importMinikit(const MinikitRequest& request, const ToolRunner& run) {
    return Import(request, run).go();
}

} // namespace lw
