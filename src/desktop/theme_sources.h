#pragma once

// Theme directories of the user's own: every theme file in them is registered with the model,
// the directories the user added are remembered in the per-user settings, one more directory can
// be named by the environment for a single run, and the list of directories is published as the
// model list "themeSources", whose "add" and "remove" actions this service answers.

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace Pelora {

class PApp;

// One known theme directory.
struct Source {
    QString path;
    std::vector<std::string> themes;  // display names registered from it, in reading order
    bool from_environment = false;    // named by the environment for this run, never saved
};

// Asks the user for a directory; an empty text means the user cancelled.
using DirectoryPicker = std::function<QString()>;

// The folder dialog that the "add" action shows.
QString pick_theme_directory();

// Loads the known directories, publishes them and becomes the model's list action hook.
void install_theme_sources(PApp& app);

// The same with another way of choosing a directory for "add".
void install_theme_sources(PApp& app, DirectoryPicker picker);

}  // namespace Pelora
