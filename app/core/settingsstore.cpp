// The settings store over QSettings INI files, one per application name.
#include "core/settingsstore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace lw {

namespace mainsettings {
const char* const app = "Loomwright 2004";
const char* const demoApp = "Loomwright DEMO 2004";
} // namespace mainsettings

SettingsStore::SettingsStore(QString folder) : folder_(std::move(folder)) {}

QString SettingsStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/loomwright");
}

QString SettingsStore::fileFor(const QString& application) const {
    return QDir(folder_).filePath(application + QStringLiteral(".ini"));
}

QString SettingsStore::getSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& fallback) const {
    QSettings ini(fileFor(application), QSettings::IniFormat);
    ini.beginGroup(section);
    const QVariant value = ini.value(key);
    return value.isValid() ? value.toString() : fallback;
}

void SettingsStore::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
    QDir().mkpath(folder_);
    QSettings ini(fileFor(application), QSettings::IniFormat);
    ini.beginGroup(section);
    // The load stores back what it has just read; leaving an unchanged file alone spares a
    // rewrite on every start.
    const QVariant stored = ini.value(key);
    if (stored.typeId() == QMetaType::QString && stored.toString() == value) return;
    ini.setValue(key, value);
    ini.endGroup();
    ini.sync();
}

namespace {
SettingsStore*& installedStore() {
    static SettingsStore* store = nullptr;
    return store;
}
} // namespace

void setSettingsStore(SettingsStore* store) {
    installedStore() = store;
}

SettingsStore& settings() {
    if (!installedStore()) {
        static SettingsStore fallback(SettingsStore::defaultFolder());
        installedStore() = &fallback;
    }
    return *installedStore();
}

} // namespace lw
