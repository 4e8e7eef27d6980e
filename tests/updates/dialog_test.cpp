// The update dialog's behaviour through the model: node texts, visibility, handlers and timers.
// Timers are collected and fired by the test; the HTTP hook answers from a manifest the test
// sets (the services suite runs the same flow against a real HTTP server).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/app.h"
#include "updates/dialog.h"

namespace Pelora {
namespace {

// The paths below are built from this string and from each other at start-up. Initialization
// follows the order of definition within a file, so a path must stay below the ones it uses.
const std::string dialog = "App/Update Dialog";
const std::string status = dialog + "/Body/Status";
const std::string spinner = dialog + "/Body/Spinner";
const std::string download = dialog + "/Body/Actions/Download Button";
const std::string notes = dialog + "/Body/Actions/Notes Button";
const std::string skip = dialog + "/Body/Actions/Skip Button";
const std::string later = dialog + "/Body/Actions/Later Button";
const std::string close_button = dialog + "/Titlebar/Exit Button";
const std::string section = "App/Demo Window/Settings Menu/App Settings/Version Section";
const std::string check_button = section + "/Actions/Check Updates Button";
const std::string current_version = section + "/Current Version";

// Carries both a download page and a platform address; the tests expect the download button to
// open the platform one, win.exe.
const char* const newer_manifest =
    R"({"version":"1.2.0","notes_url":"https://ex.test/notes","download_page":"https://ex.test/dl",
        "platforms":{"windows-x86_64":{"url":"https://ex.test/win.exe"}}})";

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.version = "1.0.0";
        app.store["update.manifest_url"] = "http://updates.test/latest.json";
        app.store["update.platform_key"] = "windows-x86_64";
        // Registering only records the delay and the callable. Nothing runs until a test calls
        // fire(), so no test waits for real time.
        app.set_timer_hook([this](int ms, std::function<void()> fn) {
            timers.push_back({ms, std::move(fn)});
        });
        app.set_open_url_hook([this](const std::string& url) { opened.push_back(url); });
        // Counts the request, then either answers inside the call with the current response or
        // keeps the completion, so that a test can look at the dialog while a check is still
        // running.
        app.set_http_hook([this](const HttpRequest&, PApp::HttpCompletion done) {
            ++requests;
            if (hold_responses)
                held.push_back(std::move(done));
            else
                done(response);
        });
    }

    // Tests that change the version or the stored settings do so before this call, because the
    // texts, handlers and timers they expect depend on them.
    void install() { install_update_dialog(app, "App", "Demo Window"); }

    // Fires the timer registered at `index`; the callable may register further timers.
    void fire(std::size_t index)
    {
        ASSERT_LT(index, timers.size());
        // Works on a copy: the callable may append to timers, and a reallocation would destroy the
        // stored one while it runs. The entry stays in place, so the same index can be fired
        // again.
        auto fn = timers[index].second;
        fn();
    }

    void click(const std::string& path) { app.dispatch(path, "click"); }
    // A path counts as visible unless it is in the hidden set, so a misspelt path would also read
    // as visible.
    bool visible(const std::string& path) const { return app.hidden.count(path) == 0; }
    std::string text(const std::string& path) const
    {
        const auto it = app.text_overrides.find(path);
        // The marker tells a node whose text was never set from one whose text was set to an empty
        // string.
        return it == app.text_overrides.end() ? std::string("<unset>") : it->second;
    }

    PApp app;
    std::vector<std::pair<int, std::function<void()>>> timers;
    std::vector<std::string> opened;
    HttpResponse response{200, newer_manifest, ""};
    bool hold_responses = false;
    std::vector<PApp::HttpCompletion> held;
    int requests = 0;
};

TEST_F(DialogTest, WithoutManifestUrlNothingIsWired)
{
    app.store.erase("update.manifest_url");
    install();
    EXPECT_EQ(text(current_version), "Version 1.0.0");
    EXPECT_FALSE(visible(dialog));
    EXPECT_FALSE(visible(check_button));
    EXPECT_TRUE(app.click_handlers.empty());
    EXPECT_TRUE(timers.empty());
    click(check_button);
    EXPECT_EQ(requests, 0);
}

TEST_F(DialogTest, EmptyVersionReadsDevelopmentBuild)
{
    app.version.clear();
    install();
    EXPECT_EQ(text(current_version), "Development Build");
}

TEST_F(DialogTest, InstallRegistersHandlersAndTimers)
{
    install();
    EXPECT_FALSE(visible(dialog));
    EXPECT_TRUE(visible(check_button));
    for (const std::string& path : {download, notes, skip, later, close_button, check_button})
        EXPECT_EQ(app.click_handlers.count(path), 1u) << path;
    // One timer is for the first check after 3 seconds, the other for the periodic check, by
    // default every 24 hours. The assertion stops the test before the list is indexed.
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].first, 3000);
    EXPECT_EQ(timers[1].first, 24 * 3600000);
    EXPECT_EQ(requests, 0);
}

TEST_F(DialogTest, PeriodicCheckRearmsItselfWithClampedPeriod)
{
    // The period is capped at 168 hours: "1000" and "168" both give 604800000 ms, which still fits
    // a 32-bit int. Zero, negative and non-numeric values leave only the first check after 3
    // seconds.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"1000", {3000, 168 * 3600000}},
        {"168", {3000, 168 * 3600000}},
        {"1", {3000, 3600000}},
        {"0", {3000}},
        {"-4", {3000}},
        {"soon", {3000}},
    };
    for (const auto& [hours, expected] : cases) {
        SCOPED_TRACE(hours);
        // The cases share one app and each install adds timers, so the list is emptied to keep
        // only this case's delays.
        timers.clear();
        app.store["update.check_hours"] = hours;
        install();
        std::vector<int> delays;
        for (const auto& timer : timers)
            delays.push_back(timer.first);
        EXPECT_EQ(delays, expected);
    }

    timers.clear();
    requests = 0;
    app.store["update.check_hours"] = "1000";
    install();
    // Index 1 is the periodic timer. Firing it sends one request and appends its successor at
    // index 2; firing that one appends index 3, hence three and then four entries.
    fire(1);
    EXPECT_EQ(requests, 1);
    ASSERT_EQ(timers.size(), 3u);
    EXPECT_EQ(timers[2].first, 168 * 3600000);
    fire(2);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(timers.size(), 4u);
}

TEST_F(DialogTest, AutomaticCheckShowsAvailableUpdate)
{
    install();
    fire(0);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(visible(dialog));
    EXPECT_EQ(text(status), "Version 1.2.0 is available. You have 1.0.0.");
    EXPECT_TRUE(visible(download));
    EXPECT_TRUE(visible(notes));
    EXPECT_TRUE(visible(skip));
    EXPECT_EQ(text(later), "Later");
}

TEST_F(DialogTest, SkippedVersionIsQuietOnlyForAutomaticChecks)
{
    app.store["update.skip_version"] = "1.2.0";
    install();
    fire(0);
    // The request is still made for a skipped version. Only the outcome is suppressed, so the
    // status text is not even written.
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(visible(dialog));
    EXPECT_EQ(text(status), "<unset>");

    click(check_button);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(visible(dialog));
    EXPECT_EQ(text(status), "Version 1.2.0 is available. You have 1.0.0.");
}

TEST_F(DialogTest, UpToDateAndFailuresShowOnlyForManualChecks)
{
    response = {200, R"({"version":"1.0.0"})", ""};
    install();
    fire(0);
    EXPECT_FALSE(visible(dialog));
    click(check_button);
    EXPECT_TRUE(visible(dialog));
    EXPECT_EQ(text(status), "You're up to date (1.0.0).");

    click(later);
    EXPECT_FALSE(visible(dialog));
    // Status 0 with an error text plays a request that got no HTTP answer; the error text must
    // reach the message shown after a manual check.
    response = {0, "", "Connection refused"};
    fire(0);
    EXPECT_FALSE(visible(dialog));
    click(check_button);
    EXPECT_TRUE(visible(dialog));
    EXPECT_EQ(text(status), "Could not check for updates: Connection refused");
}

TEST_F(DialogTest, LaterButtonReadsCloseAfterFailureAndLaterAfterAvailable)
{
    install();
    hold_responses = true;
    // The completion is held, so the dialog stays in its checking state, where there is no result
    // yet to download, read about or skip.
    click(check_button);
    EXPECT_TRUE(visible(dialog));
    EXPECT_EQ(text(status), "Checking for updates...");
    EXPECT_EQ(text(later), "Close");
    EXPECT_FALSE(visible(download));
    EXPECT_FALSE(visible(notes));
    EXPECT_FALSE(visible(skip));

    ASSERT_EQ(held.size(), 1u);
    held[0]({500, "oops", ""});
    EXPECT_EQ(text(status), "Could not check for updates: manifest fetch returned HTTP 500");
    EXPECT_EQ(text(later), "Close");
    EXPECT_FALSE(visible(skip));

    click(check_button);
    ASSERT_EQ(held.size(), 2u);
    held[1]({200, newer_manifest, ""});
    EXPECT_EQ(text(later), "Later");
    EXPECT_TRUE(visible(download));
    EXPECT_TRUE(visible(skip));
}

TEST_F(DialogTest, ButtonsActOnTheLatestResult)
{
    std::vector<std::pair<std::string, std::string>> persisted;
    app.set_store_hook([&](const std::string& k, const std::string& v) { persisted.emplace_back(k, v); });
    install();
    fire(0);

    click(notes);
    EXPECT_TRUE(visible(dialog));
    click(download);
    EXPECT_FALSE(visible(dialog));
    // Opening the notes leaves the dialog up, while downloading closes it; the two addresses
    // arrive in click order.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://ex.test/notes", "https://ex.test/win.exe"}));

    // Showing the dialog directly avoids a new check, so the skip button still works on the 1.2.0
    // result.
    app.show(dialog);
    click(skip);
    EXPECT_FALSE(visible(dialog));
    EXPECT_EQ(app.store_get("update.skip_version"), "1.2.0");
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // persisted.
    ASSERT_FALSE(persisted.empty());
    EXPECT_EQ(persisted.back(), std::make_pair(std::string("update.skip_version"), std::string("1.2.0")));

    app.show(dialog);
    click(close_button);
    EXPECT_FALSE(visible(dialog));

    // A failed check empties the shared result, so skipping now removes the key.
    response = {404, "", ""};
    click(check_button);
    click(skip);
    EXPECT_EQ(app.store.count("update.skip_version"), 0u);
    // The removal reaches the store hook as an empty value, while the key itself disappears from
    // app.store.
    EXPECT_EQ(persisted.back(), std::make_pair(std::string("update.skip_version"), std::string()));
    // With the result emptied there is no address to open, so the count stays at the two from
    // before.
    click(download);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(DialogTest, AddressesWithoutWebSchemeHideTheirButtons)
{
    // Both addresses are dropped for their schemes, but the version is valid, so the update is
    // still offered and can be skipped.
    response = {200, R"({"version":"2.0","notes_url":"file:///etc/passwd","download_page":"myapp://run"})",
                ""};
    install();
    fire(0);
    EXPECT_TRUE(visible(dialog));
    EXPECT_FALSE(visible(download));
    EXPECT_FALSE(visible(notes));
    EXPECT_TRUE(visible(skip));
    // Dispatching reaches the handlers even though the buttons are hidden, so these clicks test
    // that the handlers themselves open nothing without an address.
    click(download);
    click(notes);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DialogTest, MissingDownloadAddressHidesOnlyThatButton)
{
    response = {200, R"({"version":"2.0","notes_url":"https://ex.test/n"})", ""};
    install();
    fire(0);
    EXPECT_FALSE(visible(download));
    EXPECT_TRUE(visible(notes));
}

}  // namespace
}  // namespace Pelora

namespace Pelora {
namespace {

TEST_F(DialogTest, SpinnerTurnsOnlyWhileAManualCheckRuns)
{
    install();
    EXPECT_FALSE(visible(spinner));
    hold_responses = true;
    click(check_button);
    EXPECT_TRUE(visible(spinner));
    EXPECT_EQ(text(status), "Checking for updates...");
    ASSERT_EQ(held.size(), 1u);
    held[0](response);
    EXPECT_FALSE(visible(spinner));

    fire(0);  // an automatic check never shows it
    EXPECT_FALSE(visible(spinner));
    // Holding is still switched on, so the automatic check's completion is the second one kept.
    // Finishing it must not bring the spinner back either.
    held[1](response);
    EXPECT_FALSE(visible(spinner));
}

}  // namespace
}  // namespace Pelora
