/*
 * Turns a root and a window name into node paths and attaches the window's behaviour to them
 * through the model. Clicks open and close the theme directories dialog, list updates swap its
 * source list with its empty state, and two tab controls switch the settings panes and the
 * window's main panes. The handlers keep a reference to the model, so it must outlive them.
 */
#include "chrome/window_chrome.h"

#include "model/app.h"
#include "updates/dialog.h"

#ifndef PELORA_DOCS_HOST
#error "PELORA_DOCS_HOST must name the documentation host"
#endif

namespace Pelora {

namespace {

const char* const theme_sources_list = "themeSources";

// With root "App" and window "Demo Window", base is "App/Demo Window" and settings_menu is
// "App/Demo Window/Settings Menu", but dialog is "App/Theme Directories Dialog", beside the window
// rather than inside it.
struct ChromePaths {
    std::string base, settings_menu, theme_tab, manage_button, dialog, dialog_close, source_list, empty_state,
        learn_more, sidebar, titlebar_tabs;

    // Members are initialised in declaration order, so base must stay declared before
    // settings_menu, which is built from it.
    ChromePaths(const std::string& root, const std::string& window)
        : base(root + "/" + window), settings_menu(base + "/Settings Menu")
    {
        const std::string appearance = settings_menu + "/Appearance Settings";
        theme_tab = appearance + "/Appearance Tabs/Theme Tab";
        manage_button = appearance + "/Theme Bar/Manage Theme Directories Button";
        dialog = root + "/Theme Directories Dialog";
        dialog_close = dialog + "/Titlebar/Exit Button";
        source_list = dialog + "/Body/Source List";
        empty_state = dialog + "/Body/Empty State";
        learn_more = empty_state + "/Learn More Button";
        sidebar = settings_menu + "/Sidebar";
        titlebar_tabs = base + "/Titlebar/Right Tabs";
    }
};

std::vector<TabDefinition> with_extras(std::vector<TabDefinition> tabs,
                                       const std::vector<TabDefinition>& extras)
{
    tabs.insert(tabs.end(), extras.begin(), extras.end());
    return tabs;
}

}  // namespace

std::string custom_themes_page_url()
{
    return std::string(PELORA_DOCS_HOST) + "/pelora/docs/custom-themes";
}

std::shared_ptr<WindowTabs> install_chrome(PApp& app, const std::string& root, const std::string& window,
                                           const std::vector<TabDefinition>& extra_titlebar_tabs,
                                           const std::vector<TabDefinition>& extra_sidebar_tabs)
{
    const ChromePaths paths(root, window);

    // The theme tab is alone in its row, so it is marked once here and stays marked.
    app.toggle_state(paths.theme_tab, "Selected");

    app.hide(paths.dialog);
    // The path is copied into the handler because the local paths object is gone by the time of a
    // click.
    app.on_click(paths.manage_button, [&app, dialog = paths.dialog] { app.show(dialog); });
    app.on_click(paths.dialog_close, [&app, dialog = paths.dialog] { app.hide(dialog); });
    app.on_click(paths.learn_more, [&app] {
        // The hook is looked up at click time, so it may be set after this call; without one the
        // click does nothing.
        if (app.open_url_hook)
            app.open_url_hook(custom_themes_page_url());
    });

    app.hide(paths.source_list);
    app.on_list(theme_sources_list, [&app, list = paths.source_list,
                                     empty = paths.empty_state](const std::vector<ListEntry>& entries) {
        if (entries.empty()) {
            app.hide(list);
            app.show(empty);
        } else {
            app.show(list);
            app.hide(empty);
        }
    });

    install_update_dialog(app, root, window);

    // The result can be dropped because the click handlers share ownership of the control.
    WindowTabs::create(app,
                       with_extras({{"App Tab", "App Settings"}, {"Appearance Tab", "Appearance Settings"}},
                                   extra_sidebar_tabs),
                       paths.sidebar, paths.settings_menu);

    // Extras go after the built-in tabs, so "App Tab" stays first and is the one selected at the
    // start, which hides the settings menu.
    return WindowTabs::create(
        app, with_extras({{"App Tab", "App Pane"}, {"Settings Tab", "Settings Menu"}}, extra_titlebar_tabs),
        paths.titlebar_tabs, paths.base);
}

}  // namespace Pelora
