// The per-user settings store: text values under application, section and key, kept in INI files
// (one per application name, a group per section) in the user's configuration folder.
#pragma once

#include <QString>

namespace lw {

class SettingsStore {
public:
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

private:
    QString folder_;
};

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
