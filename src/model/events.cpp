// Events from the view: text events addressed by node path, and window geometry reports.

#include <cmath>
#include <string_view>

#include "model/app.h"

namespace Pelora {
namespace {

// Leaves `rest` untouched when the prefix does not match, so a caller can try one prefix after
// another with the same string. An event of just "input:" matches and gives an empty `rest`.
bool take_prefix(const std::string& text, std::string_view prefix, std::string& rest)
{
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = text.substr(prefix.size());
    return true;
}

// Handlers may replace or remove themselves while they run; call a copy.
template <typename Map, typename... Args>
void call_handler(const Map& handlers, const std::string& key, Args&&... args)
{
    auto it = handlers.find(key);
    if (it == handlers.end() || !it->second)
        return;
    auto handler = it->second;
    handler(std::forward<Args>(args)...);
}

// Returns whether the set changed, which the callers pass on as their own result; setting a flag
// that is already set, or clearing an absent one, gives false.
bool set_flag_state(std::set<std::string>& states, const char* name, bool on)
{
    if (on == (states.count(name) > 0))
        return false;
    if (on)
        states.insert(name);
    else
        states.erase(name);
    return true;
}

}  // namespace

void PApp::dispatch(const std::string& path, const std::string& event)
{
    std::string rest;
    if (take_prefix(event, "input:", rest)) {
        // Stored before the handler runs, so a handler that reads `input_values` finds the new
        // text.
        input_values[path] = rest;
        call_handler(input_handlers, path, rest);
    } else if (take_prefix(event, "scan:", rest)) {
        call_handler(scan_handlers, path, rest);
    } else if (take_prefix(event, "scanstatus:", rest)) {
        if (scan_status_hook)
            scan_status_hook(path, rest);
    } else if (take_prefix(event, "select:", rest)) {
        auto choices = options.find(path);
        if (choices == options.end())
            return;
        // A selection counts only if it equals the first part of an option recorded for this path;
        // other values are dropped without a trace.
        bool offered = false;
        for (const auto& option : choices->second)
            offered = offered || option.first == rest;
        if (!offered)
            return;
        auto current = selections.find(path);
        // A path without a stored selection counts as having the empty one, so selecting "" there
        // is no change and calls no handler.
        if (current != selections.end() ? current->second == rest : rest.empty())
            return;
        selections[path] = rest;
        call_handler(select_handlers, path, rest);
    } else if (event == "click") {
        if (auto item = theme_items.find(path); item != theme_items.end()) {
            // Copied, so that the name outlives any change to `theme_items` while the theme is
            // applied.
            const std::string name = item->second;
            auto theme = themes.find(name);
            if (theme != themes.end()) {
                apply_theme(theme->second);
                set_active_theme_name(name);
            }
            return;
        }
        if (auto bound = list_bindings.find(path); bound != list_bindings.end()) {
            // The binding and the handler are both copied because the handler may change the maps
            // they come from.
            const ListBinding binding = bound->second;
            auto handler = list_action_handlers.find(binding.list);
            // An entry for the list shuts out the general hook even when its function is empty;
            // the hook serves only lists without an entry.
            if (handler != list_action_handlers.end()) {
                if (handler->second) {
                    auto call = handler->second;
                    call(binding.list, binding.item, binding.field);
                }
            } else if (list_action_hook) {
                list_action_hook(binding.list, binding.item, binding.field);
            }
            return;
        }
        // The box is toggled before its click handler is called. Clicks on theme items and list
        // bindings have returned by now and never get here.
        if (checkbox_paths.count(path))
            toggle_state(path, "Checked");
        call_handler(click_handlers, path);
    }
}

bool PApp::set_width(double width)
{
    // Both upper bounds are inclusive: 600 is narrow, 601 and 900 are medium, and 901 sets neither
    // state.
    const bool narrow = width <= 600;
    const bool medium = width > 600 && width <= 900;
    if (narrow == (states.count("Narrow") > 0) && medium == (states.count("Medium") > 0))
        return false;
    if (narrow) {
        states.insert("Narrow");
    } else {
        states.erase("Narrow");
        // Without "Narrow", scroll_by ignores all movement and could not bring hidden controls
        // back, so they are shown here and the travel starts over.
        states.erase("ControlsHidden");
        scroll_travel = 0;
    }
    set_flag_state(states, "Medium", medium);
    return true;
}

bool PApp::set_viewport_height(double height)
{
    const double rounded = std::round(height);
    if (rounded == content_height)
        return false;
    // The height is kept even when no viewport height depends on it; the result is true only when
    // one does. Reports of 700.2 and then 700.4 both round to 700, so the second changes nothing.
    content_height = rounded;
    return has_viewport_heights;
}

bool PApp::set_maximized(bool maximized)
{
    return set_flag_state(states, "Maximized", maximized);
}

bool PApp::set_controls_hidden(bool hidden_controls)
{
    return set_flag_state(states, "ControlsHidden", hidden_controls);
}

bool PApp::scroll_by(double distance)
{
    if (!states.count("Narrow"))
        return false;
    // Small movements add up and opposite ones cancel out: 20 and then 15 make 35, which passes
    // 30, hides the controls and restarts the count at 0. A total of exactly 30 or -30 does
    // nothing yet.
    scroll_travel += distance;
    bool target;
    if (scroll_travel > 30)
        target = true;
    else if (scroll_travel < -30)
        target = false;
    else
        return false;
    scroll_travel = 0;
    return set_controls_hidden(target);
}

}  // namespace Pelora
