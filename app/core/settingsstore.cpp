// The settings store over QSettings INI files, one per application name.
#include "core/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace lw {

namespace mainsettings {
// Keeps text values in INI files, the application name choosing the file and the section the group
// in it. A read or save first has withinBound look at the file's size and only then opens a
// QSettings of its own; files over the bound gather in refused_, whose entries
// refusedSettingsMessage turns into user texts. The program shares one store through a static
// pointer, set by setSettingsStore or filled by settings() on first use.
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

bool SettingsStore::withinBound(const QString& application) const {
    const QString path = fileFor(application);
    // A missing file (size 0) is within it; so is anything the size of which cannot be had.
    const qint64 size = QFileInfo(path).size();
    if (size <= maxFileBytes) return true;
    // A file is noted once for each size: reading a 300000-byte file twice gives one entry, but
    // after it grows to 310000 bytes the next call adds a second.
    const bool known = std::any_of(refused_.cbegin(), refused_.cend(),
                                   [&](const RefusedFile& file) { return file.path == path && file.size == size; });
    if (!known) refused_.append({path, size});
    return false;
}

QString SettingsStore::getSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& fallback) const {
    if (!withinBound(application)) return fallback;
    QSettings ini(fileFor(application), QSettings::IniFormat);
    ini.beginGroup(section);
    const QVariant value = ini.value(key);
    // Only an absent key is invalid here, so a key stored with an empty text returns that text and
    // not the fallback.
    if (!value.isValid()) return fallback;
    const QString text = value.toString();
    return text.size() > maxValueChars ? fallback : text;
}

void SettingsStore::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
    // A refused value leaves the one stored earlier in place, and the caller is not told.
    if (value.size() > maxValueChars || !withinBound(application)) return;
    QDir().mkpath(folder_);
    QSettings ini(fileFor(application), QSettings::IniFormat);
    ini.beginGroup(section);
    // The load stores back what it has just read; leaving an unchanged file alone spares a
    // rewrite on every start.
    const QVariant stored = ini.value(key);
    // An absent key also converts to an empty text. Without the type test, saving an empty value
    // under a new key would look unchanged and the key would never be written.
    if (stored.typeId() == QMetaType::QString && stored.toString() == value) return;
    ini.setValue(key, value);
    ini.endGroup();
    ini.sync();
}

QString refusedSettingsMessage(const SettingsStore::RefusedFile& file) {
    return QStringLiteral("The settings file %1 is %2 bytes, more than a settings file may have (%3 bytes): it was "
                          "not read, its settings are used at their defaults, and changes are not saved to it. "
                          "Delete it to keep settings again.")
        .arg(QDir::toNativeSeparators(file.path))
        .arg(file.size)
        .arg(SettingsStore::maxFileBytes);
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
    // The default store is built only if none is installed when settings() is called. After
    // setSettingsStore(nullptr) the next call installs that same static object again, with the
    // refused files it has already noted.
    if (!installedStore()) {
        static SettingsStore fallback(SettingsStore::defaultFolder());
        installedStore() = &fallback;
    }
    return *installedStore();
}

} // namespace lw
