/*
 * Connects the update checker to the dialog's layers. install_update_dialog prepares the layers
 * and, when a manifest address is configured, creates one shared UpdateDialog and gives it to the
 * button handlers and timers. Each check, manual or automatic, stores its outcome in result_, and
 * report decides whether the user sees it. The buttons read result_ when clicked, so they act on
 * the latest completed check.
 */
#include "updates/dialog.h"

#include <algorithm>
#include <memory>

#include "model/app.h"
#include "updates/checker.h"
#include "updates/manifest.h"

namespace Pelora {
namespace {

constexpr int first_check_delay_ms = 3000;
// The cap also keeps the period within an int: 168 hours are 604800000 ms, while anything above
// 596 hours would overflow.
constexpr int max_check_hours = 168;  // one week
constexpr int ms_per_hour = 3600000;

struct DialogPaths {
    std::string dialog, status, spinner, download, notes, skip, later, close, check, current_version;

    // The status and spinner paths are built from the dialog member, which works because dialog is
    // declared before them and so is initialised first.
    DialogPaths(const std::string& root, const std::string& window)
        : dialog(root + "/Update Dialog"), status(dialog + "/Body/Status"), spinner(dialog + "/Body/Spinner")
    {
        const std::string actions = dialog + "/Body/Actions";
        download = actions + "/Download Button";
        notes = actions + "/Notes Button";
        skip = actions + "/Skip Button";
        later = actions + "/Later Button";
        close = dialog + "/Titlebar/Exit Button";
        const std::string section = root + "/" + window + "/Settings Menu/App Settings/Version Section";
        check = section + "/Actions/Check Updates Button";
        current_version = section + "/Current Version";
    }
};

// Has to be owned by a shared_ptr, because handlers, timers and pending requests each keep the
// object alive through shared_from_this. It holds the model only by reference, so the model must
// outlive it.
class UpdateDialog : public std::enable_shared_from_this<UpdateDialog> {
public:
    UpdateDialog(PApp& app, UpdateConfig config, DialogPaths paths)
        : app_(app), config_(std::move(config)), paths_(std::move(paths))
    {
    }

    void register_handlers()
    {
        // This cannot move into the constructor, where no shared_ptr owns the object yet.
        auto self = shared_from_this();
        app_.on_click(paths_.close, [self] { self->app_.hide(self->paths_.dialog); });
        app_.on_click(paths_.later, [self] { self->app_.hide(self->paths_.dialog); });
        app_.on_click(paths_.download, [self] {
            self->open_url(self->result_.download_url);
            self->app_.hide(self->paths_.dialog);
        });
        app_.on_click(paths_.notes, [self] { self->open_url(self->result_.notes_url); });
        app_.on_click(paths_.skip, [self] {
            // Stores the exact version text, so a later release with a different text is announced
            // again.
            self->app_.store_set("update.skip_version", self->result_.version);
            self->app_.hide(self->paths_.dialog);
        });
        app_.on_click(paths_.check, [self] { self->check(true); });
    }

    void check(bool manual)
    {
        // The progress message comes before the request, because a configuration error calls the
        // completion at once and its message must be the one that stays.
        if (manual) {
            show_message("Checking for updates...");
            app_.show(paths_.spinner);
        }
        check_for_updates(app_, config_, [self = shared_from_this(), manual](const UpdateResult& result) {
            self->app_.hide(self->paths_.spinner);
            self->result_ = result;
            self->report(manual);
        });
    }

    // Each call schedules one periodic check, which schedules the next when it runs; nothing
    // holds the chain but the pending timer.
    void arm_periodic_check(int period_ms)
    {
        app_.after(period_ms, [self = shared_from_this(), period_ms] {
            self->check(false);
            self->arm_periodic_check(period_ms);
        });
    }

private:
    // Automatic checks speak up only for a new version that was not skipped; failures and "up to
    // date" are shown for manual checks alone. With "3.2.0" skipped, a timer stays silent about it
    // while the check button still offers it.
    void report(bool manual)
    {
        const UpdateResult& result = result_;
        if (!result.ok) {
            if (manual)
                show_message("Could not check for updates: " + result.error);
            return;
        }
        const bool skipped = app_.store_get("update.skip_version") == result.version;
        if (result.available && (manual || !skipped))
            show_available();
        else if (manual)
            show_message("You're up to date (" + app_.version + ").");
    }

    // Serves progress, errors and the up-to-date notice, none of which leave anything to download
    // or skip, so one button remains to dismiss the dialog.
    void show_message(const std::string& text)
    {
        app_.set_text(paths_.status, text);
        app_.hide(paths_.download);
        app_.hide(paths_.notes);
        app_.hide(paths_.skip);
        app_.set_text(paths_.later, "Close");
        app_.show(paths_.dialog);
    }

    void show_available()
    {
        const UpdateResult& result = result_;
        app_.set_text(paths_.status,
                      "Version " + result.version + " is available. You have " + app_.version + ".");
        // Each button is set both ways, since an earlier message or result may have left it hidden
        // or shown. An empty "url" in the platform entry replaces the general page and so hides
        // the download button.
        set_visible(paths_.download, !result.download_url.empty());
        set_visible(paths_.notes, !result.notes_url.empty());
        app_.show(paths_.skip);
        app_.set_text(paths_.later, "Later");
        app_.show(paths_.dialog);
    }

    void set_visible(const std::string& path, bool visible)
    {
        if (visible)
            app_.show(path);
        else
            app_.hide(path);
    }

    // The manifest parser already drops addresses that are not web pages; checking again here
    // keeps a stale or empty result from reaching the desktop's URL handler.
    void open_url(const std::string& url)
    {
        if (app_.open_url_hook && is_web_url(url))
            app_.open_url_hook(url);
    }

    PApp& app_;
    const UpdateConfig config_;
    const DialogPaths paths_;
    // Shared by every handler through the dialog; each completed check overwrites all of it.
    UpdateResult result_;
};

}  // namespace

void install_update_dialog(PApp& app, const std::string& root, const std::string& window)
{
    DialogPaths paths(root, window);
    // The version label and the hidden layers are set before the configuration is looked at, so
    // they apply even when no manifest address exists.
    app.set_text(paths.current_version, app.version.empty() ? "Development Build" : "Version " + app.version);
    app.hide(paths.dialog);
    // The optional spinner node turns only while a check the user asked for is running.
    app.hide(paths.spinner);

    UpdateConfig config = read_update_config(app);
    if (config.manifest_url.empty()) {
        app.hide(paths.check);
        return;
    }
    // Read out now because config is moved from on the next line.
    const int hours = config.check_hours;
    auto dialog = std::make_shared<UpdateDialog>(app, std::move(config), std::move(paths));
    dialog->register_handlers();
    app.after(first_check_delay_ms, [dialog] { dialog->check(false); });
    // Zero or a negative number leaves only the first check. The default of 24 gives a period of
    // 86400000 ms.
    if (hours > 0)
        dialog->arm_periodic_check(std::min(hours, max_check_hours) * ms_per_hour);
}

}  // namespace Pelora
