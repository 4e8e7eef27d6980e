#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <memory>

#include "chrome/demo_setup.h"
#include "desktop/media_widget.h"
#include "desktop/root_container.h"
#include "desktop/theme_sources.h"
#include "desktop/view.h"
#include "model/app.h"
#include "runtime/automation.h"
#include "runtime/config.h"
#include "runtime/desktop_hooks.h"
#include "runtime/live_reload.h"
#include "runtime/settings.h"
#include "runtime/shell.h"
#include "services/file_pick.h"
#include "services/http.h"
#include "services/process.h"
#include "services/uploader.h"
#include "svg/icon_files.h"

namespace Pelora {

namespace {

void write_update_defaults(PApp& app, const DesktopAppConfig& config)
{
    if (config.update_manifest_url.empty())
        return;
    app.store["update.manifest_url"] = config.update_manifest_url;
    app.store["update.platform_key"] =
        config.update_platform.empty() ? platform_key() : config.update_platform;
    app.store["update.check_hours"] = std::to_string(config.update_check_hours);
}

}  // namespace

int run_desktop(int& argc, char** argv, const DesktopAppConfig& original)
{
    QApplication application(argc, argv);

    DesktopAppConfig config = original;
    apply_deployed_assets(config, QCoreApplication::applicationDirPath().toStdString());
    name_application(config);
    keep_unreadable_settings();
    const std::function<void(PApp&)> setup = config.setup ? config.setup : demo_setup;
    const std::string start_theme = start_theme_name(config.default_theme);

    auto app = std::make_unique<PApp>();
    if (!app->load(config.framework_dir + "/themes", config.framework_dir + "/styles", start_theme,
                   config.style_dirs)) {
        std::fputs("Pelora: failed to initialize.\n", stderr);
        return 1;
    }
    app->add_state("Desktop");
    app->version = config.version;
    write_update_defaults(*app, config);

    install_qt_http(*app);
    install_qt_uploader(*app);
    install_qt_file_pick(*app);
    install_qt_process(*app);
    install_desktop_hooks(*app);
    load_persisted_store(*app);
    install_store_hook(*app);
    setup(*app);
    install_theme_sources(*app);
    // Only succeeds when the start theme came from a theme source registered just now; the theme
    // hook is not set yet, so the start theme is not written back.
    app->select_theme(start_theme);
    install_theme_hook(*app);

    std::vector<std::string> icon_dirs = config.icon_dirs;
    icon_dirs.push_back(config.framework_dir + "/icons");
    Desktop::set_icon_search_dirs(std::move(icon_dirs));
    Desktop::apply_window_icon(config.icon);
    Desktop::set_media_roots(config.media_roots);

    auto view = std::make_unique<Desktop::DesktopView>(*app);
    // Object names serve only automation that finds widgets and assistive tools (the view turns
    // them on by itself when one becomes active); without those, a long list is spared a name
    // record per widget.
    view->set_object_names(false);
    QPointer<QWidget> window = view->build();
    show_main_window(*window, config);
    std::unique_ptr<LiveReload> live = start_live_reload(argc, argv, *app, config, *window);
    if (live || automation_finds_widgets())
        view->set_object_names(true);
    // The warm-up only makes the first video start sooner; styles that cannot show one are spared
    // its thread and libraries. A reloaded style may add a video at any time.
    if (live || app->may_show_videos())
        start_multimedia_warmup();
    if (live)
        arm_live_automation(*window, *live);
    else
        arm_automation(*window);

    const int result = QApplication::exec();
    // The view leaves its widgets, the window among them, to the end of the process (or, with
    // videos, tears them down); the model goes last.
    live.reset();
    if (view->leave_widgets_at_exit())
        window.clear();
    view.reset();
    delete window.data();
    Desktop::set_icon_search_dirs({});
    app->abandon_style_tree_at_exit();
    app.reset();
    return result;
}

}  // namespace Pelora
