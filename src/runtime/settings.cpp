#include "runtime/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdlib>

#include "model/app.h"

namespace Pelora {

namespace {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void apply_deployed_assets(DesktopAppConfig& config, const std::string& executable_dir)
{
    const QString base = q(executable_dir);
    const QString app_assets = base + "/assets/app";
    const QString framework_assets = base + "/assets/pelora";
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
    if (const char* forced = std::getenv("PELORA_THEME"))
        return forced;
    QSettings settings;
    return settings.value("themes/active_theme", q(default_theme)).toString().toStdString();
}

void load_persisted_store(PApp& app)
{
    QSettings settings;
    settings.beginGroup("store");
    for (const QString& key : settings.childKeys())
        app.store[key.toStdString()] = settings.value(key).toString().toStdString();
}

void install_store_hook(PApp& app)
{
    app.set_store_hook([](const std::string& key, const std::string& value) {
        QSettings settings;
        const QString name = "store/" + q(key);
        if (value.empty())
            settings.remove(name);
        else
            settings.setValue(name, q(value));
    });
}

void install_theme_hook(PApp& app)
{
    app.set_theme_hook([](const std::string& name) {
        QSettings settings;
        settings.setValue("themes/active_theme", q(name));
    });
}

}  // namespace Pelora
