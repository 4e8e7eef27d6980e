/*
 * Connects the model to the user's QSettings file and picks the asset directories and the start
 * theme. Every function opens the default QSettings, so the application must have been named
 * first. keep_unreadable_settings has to run before anything writes, as it copies the file in the
 * state it was found. The persisted store is read once at start; after that the two hooks write
 * each change through.
 */
#include "runtime/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <cstdio>
#include <cstdlib>

#include "model/app.h"

namespace Pelora {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The distinct entries a settings file visibly holds: lines of the form name=value, per section.
// Qt writes one line per key, so a file Qt read in full yields no more entries than Qt found.
qsizetype visible_entries(const QByteArray& text)
{
    QSet<QByteArray> entries;
    QByteArray section;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            section = line;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Entries are counted by section and name, so a name repeated in one section counts once
        // and the same name in two sections twice. The line break between them cannot occur in
        // either part.
        if (equals > 0 && !line.left(equals).trimmed().isEmpty())
            entries.insert(section + '\n' + line.left(equals).trimmed());
    }
    return entries.size();
}

// The first of FILE.unreadable, FILE.unreadable.1, ... that is free or already holds `bytes`.
QString backup_name(const QString& file, const QByteArray& bytes)
{
    for (int i = 0;; ++i) {
        const QString name =
            file + QStringLiteral(".unreadable") + (i ? u'.' + QString::number(i) : QString());
        QFile existing(name);
        if (!existing.exists())
            return name;
        // An identical copy gives an empty name, so repeated starts with the same damaged file do
        // not pile up backups. A file that differs or cannot be opened moves on to the next
        // number.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return {};
    }
}

}  // namespace

QString keep_unreadable_settings()
{
    QSettings settings;
    // Only the user's own file counts; system-wide fallback files add keys of their own.
    settings.setFallbacksEnabled(false);
    const QString path = settings.fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Twelve entries in the text against nine keys from Qt means some were not understood, even if
    // Qt reports no error.
    if (settings.status() == QSettings::NoError && visible_entries(bytes) <= settings.allKeys().size())
        return {};
    const QString backup = backup_name(path, bytes);
    if (backup.isEmpty() || !QFile::copy(path, backup))
        return {};
    const std::string line = "settings: " + path.toStdString() +
                             ": could not be read in full; kept a copy as " + backup.toStdString() +
                             " before it is written again.\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return backup;
}

void apply_deployed_assets(DesktopAppConfig& config, const std::string& executable_dir)
{
    const QString base = q(executable_dir);
    const QString app_assets = base + "/assets/app";
    const QString framework_assets = base + "/assets/pelora";
    // The styles directory decides: without it the configuration stays untouched; with it the
    // deployed directories replace the configured ones.
    if (!QFileInfo(framework_assets + "/styles").isDir())
        return;
    config.framework_dir = framework_assets.toStdString();
    config.style_dirs = {(app_assets + "/styles").toStdString()};
    config.icon_dirs = {(app_assets + "/icons").toStdString()};
    config.media_roots.clear();
    if (QFileInfo(app_assets + "/media").isDir())
        config.media_roots.push_back(app_assets.toStdString());
}

std::string start_theme_name(const std::string& default_theme)
{
    // The variable wins over the saved theme whenever it is set, even to an empty string.
    if (const char* forced = std::getenv("PELORA_THEME"))
        return forced;
    QSettings settings;
    return settings.value("themes/active_theme", q(default_theme)).toString().toStdString();
}

void load_persisted_store(PApp& app)
{
    QSettings settings;
    settings.beginGroup("store");
    // Saved values replace entries already in the store, such as defaults written earlier.
    for (const QString& key : settings.childKeys())
        app.store[key.toStdString()] = settings.value(key).toString().toStdString();
}

void install_store_hook(PApp& app)
{
    app.set_store_hook([](const std::string& key, const std::string& value) {
        QSettings settings;
        const QString name = "store/" + q(key);
        // An empty value deletes the key, so it does not come back at the next start. The "store/"
        // prefix matches the group that load_persisted_store reads.
        if (value.empty())
            settings.remove(name);
        else
            settings.setValue(name, q(value));
    });
}

// Writes the key start_theme_name reads. Install it after the start theme is selected, or a theme
// forced by PELORA_THEME could be saved as the user's choice.
void install_theme_hook(PApp& app)
{
    app.set_theme_hook([](const std::string& name) {
        QSettings settings;
        settings.setValue("themes/active_theme", q(name));
    });
}

}  // namespace Pelora
