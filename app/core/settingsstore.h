// The per-user settings store: text values under application, section and key, kept in INI files
// (one per application name, a group per section) in the user's configuration folder.
#pragma once

#include <QList>
#include <QString>

namespace lw {

class SettingsStore {
public:
    // Bounds on what is read. The program's own files hold a few hundred bytes and its values are
    // paths, names and addresses. A file past its bound is neither read nor written (writing would
    // read it whole first): its settings read as their defaults. A value past its bound reads as
    // unset, and one is not stored.
    static constexpr qint64 maxFileBytes = 256 * 1024;
    static constexpr qsizetype maxValueChars = 32 * 1024;

    // Files go into `folder`; tests pass a temporary folder.
    explicit SettingsStore(QString folder);
    // ~/.config/loomwright (XDG_CONFIG_HOME honoured).
    static QString defaultFolder();

    // The stored text, or `fallback` when the key was never written.
    QString getSetting(const QString& application, const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    void saveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

    // The INI file that holds one application's settings.
    QString fileFor(const QString& application) const;
    const QString& folder() const { return folder_; }

    // The settings files found past maxFileBytes so far, with their sizes.
    struct RefusedFile {
        QString path;
        qint64 size = 0;
    };
    QList<RefusedFile> refusedFiles() const { return refused_; }

private:
    // Whether the file of `application` is within its bound; one past it is noted in refused_.
    bool withinBound(const QString& application) const;

    QString folder_;
    mutable QList<RefusedFile> refused_;
};

// What the user is told about a settings file that was not read: the file, its size and what
// became of its settings.
QString refusedSettingsMessage(const SettingsStore::RefusedFile& file);

// The application names the windows keep their settings under.
namespace mainsettings {
extern const char* const app;     // "Loomwright 2004"
extern const char* const demoApp; // "Loomwright DEMO 2004": kit, OPTION, FTP/DIRPATH, MAIL/NAME, MAIL/README
} // namespace mainsettings

// The store the program uses; main installs one over defaultFolder(), tests over a temporary
// folder. The pointer is not owned.
void setSettingsStore(SettingsStore* store);
SettingsStore& settings();

} // namespace lw
