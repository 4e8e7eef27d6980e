#pragma once

// PApp: the single application model. It owns the style engine, the themes, the live data that
// application logic pushes into the interface, the handlers for node events and the hooks through
// which platform services and the view are reached. It knows nothing of Qt.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layers/engine.h"
#include "layers/theme.h"
#include "model/field_map.h"
#include "model/patch.h"
#include "model/render_node.h"
#include "model/service_types.h"

namespace Pelora {

struct ListEntry {
    std::string id;  // names the item node, so it should be unique within its list
    FieldMap fields;
};

// A button bound to a list field by a "list:" intent in the last render.
struct ListBinding {
    std::string list;
    std::string item;  // may be empty
    std::string field;
};

class StyleCache;
struct RenderWorkspace;

class PApp {
public:
    // Handler and hook signatures.
    using ClickHandler = std::function<void()>;
    using TextHandler = std::function<void(const std::string&)>;
    using ListListener = std::function<void(const std::vector<ListEntry>&)>;
    using ListActionHandler =
        std::function<void(const std::string& list, const std::string& item, const std::string& field)>;

    using ThemeHook = std::function<void(const std::string& name)>;
    using ScanStatusHook = std::function<void(const std::string& path, const std::string& status)>;
    using ListActionHook = ListActionHandler;
    using HttpCompletion = std::function<void(const HttpResponse&)>;
    using HttpHook = std::function<void(const HttpRequest&, HttpCompletion)>;
    using UploadCompletion = std::function<void(const UploadResult&)>;
    using UploadHook =
        std::function<void(const std::string& method, const std::string& accept, const std::string& url,
                           const HeaderList& headers, const std::string& field_name, UploadCompletion)>;
    using PickCompletion = std::function<void(const std::string& path)>;
    using PickHook = std::function<void(const PickRequest&, PickCompletion)>;
    using OpenUrlHook = std::function<void(const std::string& url)>;
    using ClipboardHook = std::function<void(const std::string& text)>;
    using SaveFileCompletion = std::function<void(bool saved)>;
    using SaveFileHook = std::function<void(const std::string& suggested_name, const std::string& second,
                                            const std::string& contents, SaveFileCompletion)>;
    using LineCallback = std::function<void(const std::string& line)>;
    using ExitCallback = std::function<void(int code)>;
    using ProcessHook =
        std::function<void(const std::vector<std::string>& args, LineCallback on_line, ExitCallback on_exit)>;
    using TimerHook = std::function<void(int milliseconds, std::function<void()>)>;
    using PostHook = std::function<void(std::function<void()>)>;
    using RenderHook = std::function<void()>;
    using StoreHook = std::function<void(const std::string& key, const std::string& value)>;

    PApp();
    ~PApp();
    // For a process about to exit: the style tree is left to the operating system rather than
    // torn down (see Layers::Engine::abandon_tree); the model stays usable with an empty tree.
    void abandon_style_tree_at_exit();
    PApp(const PApp&) = delete;
    PApp& operator=(const PApp&) = delete;

    // Core.
    Layers::Engine engine;
    std::string root;
    std::string version;
    std::set<std::string> states;
    std::string theme_name;
    std::map<std::string, Layers::Theme> themes;
    std::map<std::string, std::string> store;
    double mobile_icon_scale = 1.5;
    double mobile_font_scale = 1.25;
    double mobile_scale = 1.25;

    // Per-node data, keyed by node path.
    std::map<std::string, std::string> text_overrides;
    std::map<std::string, std::string> source_overrides;
    std::map<std::string, std::string> href_overrides;
    std::map<std::string, std::string> data_overrides;
    std::map<std::string, double> height_overrides;
    std::set<std::string> hidden;
    std::map<std::string, std::set<std::string>> node_states;
    std::map<std::string, OptionList> options;
    std::map<std::string, std::string> selections;
    std::map<std::string, std::string> input_values;
    std::vector<std::pair<std::string, std::string>> pending_values;
    std::map<std::string, std::vector<ListEntry>> lists;

    // Handlers registered by application logic.
    std::map<std::string, ClickHandler> click_handlers;
    std::map<std::string, TextHandler> input_handlers;
    std::map<std::string, TextHandler> select_handlers;
    std::map<std::string, TextHandler> scan_handlers;
    std::map<std::string, ListListener> list_listeners;
    std::map<std::string, ListActionHandler> list_action_handlers;

    // Hooks; every one may be empty.
    ThemeHook theme_hook;
    ScanStatusHook scan_status_hook;
    ListActionHook list_action_hook;
    HttpHook http_hook;
    UploadHook upload_hook;
    PickHook pick_hook;
    OpenUrlHook open_url_hook;
    ClipboardHook clipboard_hook;
    SaveFileHook save_file_hook;
    ProcessHook process_hook;
    TimerHook timer_hook;
    PostHook post_hook;
    RenderHook render_hook;
    StoreHook store_hook;

    // Render bookkeeping, rebuilt by every render and read by dispatch.
    std::optional<RenderNode> last_tree;
    std::map<std::string, std::string> theme_items;
    std::set<std::string> checkbox_paths;
    std::map<std::string, ListBinding> list_bindings;
    double content_height = 0;
    bool has_viewport_heights = false;
    double scroll_travel = 0;

    // Loading of styles and themes.
    bool load(const std::string& themes_dir, const std::string& styles_dir, const std::string& theme_name,
              const std::vector<std::string>& style_dirs);
    // `origin` names where the text came from (a file path) in what is reported about it.
    std::string add_theme(const std::string& json_text, const std::string& origin = {});
    bool select_theme(const std::string& name);
    bool remove_theme(const std::string& name);
    void apply_theme(const Layers::Theme& theme);
    // Assigns theme_name and calls theme_hook only when the name changed.
    void set_active_theme_name(const std::string& name);
    // Puts a freshly loaded style tree in place of the current one (live reload); every other
    // member stays. The next render compares against the last tree as usual.
    void replace_engine(Layers::Engine fresh);

    // Evaluation and diffing.
    RenderNode build_tree();
    // Whether some loaded layer could become a video node: a node's kind comes from a name on its
    // layer's base chain, so without a layer named "Video" anywhere none can.
    bool may_show_videos() const;
    std::vector<RenderPatch> render();

    // Events and window geometry.
    void dispatch(const std::string& path, const std::string& event);
    bool set_width(double width);
    bool set_viewport_height(double height);
    bool set_maximized(bool maximized);
    bool set_controls_hidden(bool hidden_controls);
    bool scroll_by(double distance);

    // Data operations; the next render shows their effect.
    void add_state(const std::string& name);
    std::string store_get(const std::string& key) const;
    void store_set(const std::string& key, const std::string& value);
    void set_list(const std::string& name, std::vector<ListEntry> entries);
    void after(int milliseconds, std::function<void()> callable);
    void http(const HttpRequest& request, HttpCompletion completion);
    void set_text(const std::string& path, const std::string& value);
    void set_source(const std::string& path, const std::string& value);
    void set_href(const std::string& path, const std::string& value);
    void set_data(const std::string& path, const std::string& value);
    void set_height(const std::string& path, double value);
    void hide(const std::string& path);
    void show(const std::string& path);
    void toggle_state(const std::string& path, const std::string& state);
    void set_options(const std::string& path, OptionList pairs);
    void set_selection(const std::string& path, const std::string& value);
    void push_value(const std::string& path, const std::string& value);
    void on_click(const std::string& path, ClickHandler handler);
    void on_input(const std::string& path, TextHandler handler);
    void on_select(const std::string& path, TextHandler handler);
    void on_scan(const std::string& path, TextHandler handler);
    void on_list(const std::string& name, ListListener listener);
    void on_list_action(const std::string& list, ListActionHandler handler);

    // Hook setters: each replaces the previous callable.
    void set_theme_hook(ThemeHook hook);
    void set_scan_status_hook(ScanStatusHook hook);
    void set_list_action_hook(ListActionHook hook);
    void set_http_hook(HttpHook hook);
    void set_upload_hook(UploadHook hook);
    void set_pick_hook(PickHook hook);
    void set_open_url_hook(OpenUrlHook hook);
    void set_clipboard_hook(ClipboardHook hook);
    void set_save_file_hook(SaveFileHook hook);
    void set_process_hook(ProcessHook hook);
    void set_timer_hook(TimerHook hook);
    void set_post_hook(PostHook hook);
    void set_render_hook(RenderHook hook);
    void set_store_hook(StoreHook hook);

private:
    // Lets the model's own tests (tests/model/render_inspection.h) see how much of a render was reused.
    friend struct RenderInspection;

    // Resets the bookkeeping of the last evaluation; false when there is no root layer.
    bool start_evaluation();

    // Computed styles reused between renders while the layer tree is provably unchanged.
    std::unique_ptr<StyleCache> style_cache_;
    // Scratch nodes kept between renders so that re-evaluation allocates nothing it need not.
    std::unique_ptr<RenderWorkspace> workspace_;
};

}  // namespace Pelora
