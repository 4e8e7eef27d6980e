// Plain data operations of the model: writes into its maps and forwarding to its hooks.

#include "model/app.h"

#include <vector>

#include "model/incremental_render.h"
#include "model/style_cache.h"

namespace Pelora {

// Both helpers are held through unique_ptr to types app.h only declares, so they have to be made
// here, where their definitions are included.
PApp::PApp() : style_cache_(std::make_unique<StyleCache>()), workspace_(std::make_unique<RenderWorkspace>())
{
}

// Defaulted here and not in the class, since destroying the two unique_ptr members needs the
// complete types.
PApp::~PApp() = default;

void PApp::abandon_style_tree_at_exit()
{
    // The cache goes before the tree, so no style computed from the old tree is left to be reused
    // with the empty one.
    style_cache_->invalidate();
    engine.abandon_tree();
}

bool PApp::may_show_videos() const
{
    // Depth-first walk on an explicit stack, so a deep tree costs heap and not call stack. Only
    // children are tested, so the root's own name never counts.
    std::vector<const Layers::LObject*> pending{&engine.root()};
    while (!pending.empty()) {
        const Layers::LObject* at = pending.back();
        pending.pop_back();
        for (const auto& child : at->children()) {
            // Attributes are skipped along with their state children: one named "Video" does not
            // make the answer true.
            if (!child->is_layer())
                continue;
            if (child->name() == "Video")
                return true;
            pending.push_back(child.get());
        }
    }
    return false;
}

void PApp::add_state(const std::string& name)
{
    states.insert(name);
}

std::string PApp::store_get(const std::string& key) const
{
    // A find, because operator[] would insert the missing key and is not available on a const map.
    auto it = store.find(key);
    return it == store.end() ? std::string() : it->second;
}

void PApp::store_set(const std::string& key, const std::string& value)
{
    // An empty value removes the key, which store_get then reads back as an empty string.
    if (value.empty())
        store.erase(key);
    else
        store[key] = value;
    // Called after the map has changed, so a hook that reads the store sees the new state.
    // Removals reach it too, as an empty value.
    if (store_hook)
        store_hook(key, value);
}

void PApp::set_list(const std::string& name, std::vector<ListEntry> entries)
{
    auto& stored = lists[name];
    stored = std::move(entries);
    auto it = list_listeners.find(name);
    // on_list may have stored an empty function, and calling one throws std::bad_function_call.
    if (it != list_listeners.end() && it->second) {
        // The listener may replace itself or the list; keep both alive for the call.
        ListListener listener = it->second;
        listener(stored);
    }
}

void PApp::after(int milliseconds, std::function<void()> callable)
{
    // Without a timer hook the callable is dropped, not run at once.
    if (timer_hook && callable)
        timer_hook(milliseconds, std::move(callable));
}

void PApp::http(const HttpRequest& request, HttpCompletion completion)
{
    if (http_hook) {
        http_hook(request, std::move(completion));
        return;
    }
    // With no hook the completion runs synchronously, before http() returns, so callers must be
    // ready for that.
    if (completion) {
        HttpResponse response;
        response.error = "no http handler installed";
        completion(response);
    }
}

void PApp::set_text(const std::string& path, const std::string& value)
{
    // Unlike store_set, an empty value is kept here as an override of its own.
    text_overrides[path] = value;
}
void PApp::set_source(const std::string& path, const std::string& value)
{
    source_overrides[path] = value;
}
void PApp::set_href(const std::string& path, const std::string& value)
{
    href_overrides[path] = value;
}
void PApp::set_data(const std::string& path, const std::string& value)
{
    data_overrides[path] = value;
}
void PApp::set_height(const std::string& path, double value)
{
    height_overrides[path] = value;
}

void PApp::hide(const std::string& path)
{
    hidden.insert(path);
}
void PApp::show(const std::string& path)
{
    hidden.erase(path);
}

void PApp::toggle_state(const std::string& path, const std::string& state)
{
    auto& set = node_states[path];
    // erase returns how many elements it removed: with {"Open"}, toggling "Open" gives 1 and
    // leaves the set empty; toggling again gives 0, so it is inserted.
    if (!set.erase(state))
        set.insert(state);
}

void PApp::set_options(const std::string& path, OptionList pairs)
{
    options[path] = std::move(pairs);
}
void PApp::set_selection(const std::string& path, const std::string& value)
{
    selections[path] = value;
}
void PApp::push_value(const std::string& path, const std::string& value)
{
    // Appended and not keyed by path, so two pushes to one path both stay, in call order.
    pending_values.emplace_back(path, value);
}

void PApp::on_click(const std::string& path, ClickHandler handler)
{
    click_handlers[path] = std::move(handler);
}
void PApp::on_input(const std::string& path, TextHandler handler)
{
    input_handlers[path] = std::move(handler);
}
void PApp::on_select(const std::string& path, TextHandler handler)
{
    select_handlers[path] = std::move(handler);
}
void PApp::on_scan(const std::string& path, TextHandler handler)
{
    scan_handlers[path] = std::move(handler);
}
void PApp::on_list(const std::string& name, ListListener listener)
{
    // The listener is not called for a list already stored; it first hears of the next set_list.
    list_listeners[name] = std::move(listener);
}
void PApp::on_list_action(const std::string& list, ListActionHandler handler)
{
    list_action_handlers[list] = std::move(handler);
}

void PApp::set_theme_hook(ThemeHook hook)
{
    theme_hook = std::move(hook);
}
void PApp::set_scan_status_hook(ScanStatusHook hook)
{
    scan_status_hook = std::move(hook);
}
void PApp::set_list_action_hook(ListActionHook hook)
{
    list_action_hook = std::move(hook);
}
void PApp::set_http_hook(HttpHook hook)
{
    http_hook = std::move(hook);
}
void PApp::set_upload_hook(UploadHook hook)
{
    upload_hook = std::move(hook);
}
void PApp::set_pick_hook(PickHook hook)
{
    pick_hook = std::move(hook);
}
void PApp::set_open_url_hook(OpenUrlHook hook)
{
    open_url_hook = std::move(hook);
}
void PApp::set_clipboard_hook(ClipboardHook hook)
{
    clipboard_hook = std::move(hook);
}
void PApp::set_save_file_hook(SaveFileHook hook)
{
    save_file_hook = std::move(hook);
}
void PApp::set_process_hook(ProcessHook hook)
{
    process_hook = std::move(hook);
}
void PApp::set_timer_hook(TimerHook hook)
{
    timer_hook = std::move(hook);
}
void PApp::set_post_hook(PostHook hook)
{
    post_hook = std::move(hook);
}
void PApp::set_render_hook(RenderHook hook)
{
    render_hook = std::move(hook);
}
void PApp::set_store_hook(StoreHook hook)
{
    // Entries already in the store are not replayed to a new hook; it sees only later store_set
    // calls.
    store_hook = std::move(hook);
}

}  // namespace Pelora
