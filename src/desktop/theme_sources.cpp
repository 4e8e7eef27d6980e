/*
 * Keeps a map from directory ids to theme directories, registers the JSON themes found in them
 * with the model and mirrors the map into a published list. Installation loads the saved and
 * environment directories first, then hooks the list actions, then publishes. After that an add or
 * a remove changes the map, writes the settings and publishes again, in that order. The hook's
 * closure shares ownership of the ThemeSources object, which refers to the model without owning
 * it.
 */
#include "desktop/theme_sources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <map>
#include <memory>

#include "layers/theme.h"
#include "model/app.h"

namespace Pelora {

namespace {

const std::string list_name = "themeSources";
const QString settings_key = QStringLiteral("themes/directories");
const char* const environment_variable = "PELORA_THEME_DIR";

class ThemeSources {
public:
    ThemeSources(PApp& app, DirectoryPicker picker) : app_(app), picker_(std::move(picker)) {}

    // Loads the saved directories and the environment's one. The saved list is not rewritten
    // while it is being read, so a failure part way through start-up cannot shorten it.
    void load()
    {
        const QStringList saved = QSettings().value(settings_key).toStringList();
        for (const QString& path : saved)
            add_source(path, false, false);
        // Read after the saved list: when the variable names a directory that is also saved,
        // add_source finds its id taken and keeps the saved entry, so the directory stays in the
        // settings.
        if (qEnvironmentVariableIsSet(environment_variable))
            add_source(QString::fromUtf8(qgetenv(environment_variable)), true, false);
    }

    void on_action(const std::string& list, const std::string& id, const std::string& action)
    {
        if (list != list_name)
            return;
        if (action == "add") {
            const QString path = picker_ ? picker_() : QString();
            // A cancelled dialog and a missing picker both give an empty path, which add_source
            // drops.
            add_source(path, false, true);
        } else if (action == "remove") {
            remove_source(id);
        }
    }

    void publish()
    {
        std::vector<ListEntry> entries;
        entries.reserve(sources_.size());
        for (const auto& [id, source] : sources_) {
            // A path that ends in a slash has an empty file name: /data/themes is labelled themes,
            // while /data/themes/ is labelled with the full path.
            QString label = QFileInfo(source.path).fileName();
            if (label.isEmpty())
                label = source.path;
            entries.push_back({id, {{"label", label.toStdString()}}});
        }
        app_.set_list(list_name, std::move(entries));
    }

private:
    void add_source(const QString& path, bool from_environment, bool announce)
    {
        if (path.isEmpty())
            return;
        const std::string id = "dir:" + path.toStdString();
        // Checked before scan, so that choosing a listed directory again does not register its
        // themes twice.
        if (sources_.count(id))
            return;
        Source source;
        source.path = path;
        source.from_environment = from_environment;
        source.themes = scan(path);
        sources_.emplace(id, std::move(source));
        if (!announce)
            return;
        if (!from_environment)
            save();
        publish();
    }

    void remove_source(const std::string& id)
    {
        auto it = sources_.find(id);
        if (it == sources_.end())
            return;
        // The model refuses to remove its last theme, so that one stays registered.
        for (const std::string& theme : it->second.themes)
            app_.remove_theme(theme);
        // Removing the environment's directory lasts for this run: save leaves it out, and load
        // adds it again while the variable is set.
        sources_.erase(it);
        save();
        publish();
    }

    // Theme files directly inside the directory; unreadable and invalid files are skipped.
    std::vector<std::string> scan(const QString& path)
    {
        std::vector<std::string> names;
        const QFileInfoList files = QDir(path).entryInfoList(
            {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
        for (const QFileInfo& info : files) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const auto limit = static_cast<qint64>(Layers::theme_file_limit);
            // One byte past the limit is enough to tell. With a limit of 1000, a file of 1000
            // bytes passes and a longer one reads 1001 and is reported, without being read whole.
            const QByteArray bytes = file.read(limit + 1);
            if (bytes.size() > limit) {
                Layers::report_oversized_theme(info.filePath().toStdString());
                continue;
            }
            std::string name =
                app_.add_theme(std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
                               info.filePath().toStdString());
            // An empty name stands for a theme that was not registered, so remove_source has
            // nothing to take back for it.
            if (!name.empty())
                names.push_back(std::move(name));
        }
        return names;
    }

    // Rewrites the whole saved list from the map, so the paths are stored in id order and not in
    // the order they were added.
    void save() const
    {
        QStringList paths;
        for (const auto& [id, source] : sources_)
            if (!source.from_environment)
                paths.append(source.path);
        QSettings().setValue(settings_key, paths);
    }

    PApp& app_;
    DirectoryPicker picker_;
    std::map<std::string, Source> sources_;
};

}  // namespace

QString pick_theme_directory()
{
    return QFileDialog::getExistingDirectory(QApplication::activeModalWidget(),
                                             QStringLiteral("Add Theme Directory"), QString(),
                                             QFileDialog::ShowDirsOnly);
}

void install_theme_sources(PApp& app)
{
    install_theme_sources(app, pick_theme_directory);
}

void install_theme_sources(PApp& app, DirectoryPicker picker)
{
    auto sources = std::make_shared<ThemeSources>(app, std::move(picker));
    sources->load();
    app.set_list_action_hook(
        [sources](const std::string& list, const std::string& id, const std::string& action) {
            // The folder dialog runs a nested event loop that may replace this hook; stay alive.
            const auto keep = sources;
            keep->on_action(list, id, action);
        });
    // load announces nothing, so this one call publishes the complete starting list.
    sources->publish();
}

}  // namespace Pelora
