// The update checker and dialog end to end: the real HTTP service fetching a manifest from a
// real HTTP server on a loopback port.
#include <gtest/gtest.h>

#include <QTcpServer>

#include <optional>
#include <string>

#include "local_http_server.h"
#include "model/app.h"
#include "services/http.h"
#include "support/qt_print.h"
#include "updates/checker.h"
#include "updates/dialog.h"
#include "wait.h"

namespace Pelora {
namespace {

using PeloraTest::CannedResponse;
using PeloraTest::LocalHttpServer;

// Runs update checks against a loopback server, both by calling the checker directly and by
// clicking the button of the update dialog. The fixture points the app's store at that server and
// collects the keys passed to the store hook, so a case can tell how many checks were recorded. A
// canned response has to be set before the check that is meant to receive it, and results arrive
// through the event loop, which the cases run with wait_until.
const std::string status_path = "App/Update Dialog/Body/Status";
const std::string check_button =
    "App/Demo Window/Settings Menu/App Settings/Version Section/Actions/Check Updates Button";

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_qt_http(app);
        app.version = "1.0.0";
        app.store["update.manifest_url"] = server.url("/downloads/latest.json").toStdString();
        // Picks the entry under "platforms" in the manifest; its "url" becomes download_url.
        app.store["update.platform_key"] = "windows-x86_64";
        // Set after the store is filled, so `stored` holds just the keys written by the checks
        // themselves.
        app.set_store_hook([this](const std::string& key, const std::string&) { stored.push_back(key); });
    }

    UpdateResult check()
    {
        std::optional<UpdateResult> result;
        // The config is read again for each check, so a case can change the manifest URL in the
        // store between two checks.
        check_for_updates(app, read_update_config(app), [&](const UpdateResult& r) { result = r; });
        EXPECT_TRUE(wait_until([&] { return result.has_value(); }));
        return result.value_or(UpdateResult{});
    }

    PApp app;
    LocalHttpServer server;
    std::vector<std::string> stored;
};

TEST_F(UpdateCheckTest, ManifestFromServer)
{
    server.set_response(CannedResponse{
        200,
        R"({"version":"1.1.0","notes_url":"https://ex.test/n","platforms":{"windows-x86_64":{"url":"https://ex.test/w"}}})",
        {{"Content-Type", "application/json"}},
        false});
    const UpdateResult result = check();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.available);
    EXPECT_EQ(result.version, "1.1.0");
    EXPECT_EQ(result.download_url, "https://ex.test/w");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/downloads/latest.json");
    EXPECT_EQ(stored, std::vector<std::string>{"update.last_check"});
}

TEST_F(UpdateCheckTest, ServerErrorsAndRefusalStillRecordTheCheck)
{
    server.set_response(CannedResponse{500, "down", {}, false});
    EXPECT_EQ(check().error, "manifest fetch returned HTTP 500");
    // The body is a valid, newer manifest, yet the HTTP status alone decides the outcome.
    server.set_response(CannedResponse{404, R"({"version":"9.9.9"})", {}, false});
    EXPECT_EQ(check().error, "manifest fetch returned HTTP 404");

    quint16 closed_port = 0;
    {
        // Port 0 lets the system pick a free port. The probe stops listening at the end of this
        // block, so a connection to that port is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    app.store["update.manifest_url"] = "http://127.0.0.1:" + std::to_string(closed_port) + "/latest.json";
    const UpdateResult refused = check();
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    // One write for each of the three checks: 500, 404 and the refused connection.
    EXPECT_EQ(stored.size(), 3u);
}

// A manifest is small: the check asks the service for at most 1 MB, so a hostile server cannot
// hand the GUI thread megabytes to parse; a big but allowed manifest is parsed in one pass.
TEST_F(UpdateCheckTest, OversizedManifestsAreRefusedBeforeParsing)
{
    std::string members = "{";
    // About 789,000 bytes in all: 388,890 digits, 5 more characters for each of the 80,000
    // members, and the version at the end. The trailing comma is valid because the version member
    // follows.
    for (int i = 0; i < 80'000; ++i)
        members += "\"" + std::to_string(i) + "\":0,";
    members += "\"version\":\"3.0.0\"}";
    ASSERT_LT(members.size(), manifest_body_limit);
    server.set_response(CannedResponse{200, QByteArray::fromStdString(members), {}, false});
    const UpdateResult allowed = check();
    EXPECT_TRUE(allowed.ok) << allowed.error;
    EXPECT_EQ(allowed.version, "3.0.0");

    // The padding alone is as long as the limit, so the text around it takes the body over. It is
    // still valid JSON, so size is the one reason to refuse it.
    const std::string padded =
        R"({"version":"3.0.0","pad":")" + std::string(manifest_body_limit, ' ') + "\"}";
    server.set_response(CannedResponse{200, QByteArray::fromStdString(padded), {}, false});
    const UpdateResult refused = check();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "response body is larger than 1 MB");
    EXPECT_EQ(stored, (std::vector<std::string>{"update.last_check", "update.last_check"}));
}

TEST_F(UpdateCheckTest, ManualCheckFromTheDialog)
{
    int renders = 0;
    app.set_render_hook([&] { ++renders; });
    install_update_dialog(app, "App", "Demo Window");
    server.set_response(
        CannedResponse{200, R"({"version":"2.0.0","download_page":"https://ex.test/dl"})", {}, false});

    app.dispatch(check_button, "click");
    // Checked before the event loop runs again, while the answer is still outstanding.
    EXPECT_EQ(app.text_overrides[status_path], "Checking for updates...");
    // This relies on the click itself not rendering; otherwise the wait would end with the old
    // text still in place.
    ASSERT_TRUE(wait_until([&] { return renders > 0; }));
    EXPECT_EQ(app.text_overrides[status_path], "Version 2.0.0 is available. You have 1.0.0.");
    EXPECT_EQ(app.hidden.count("App/Update Dialog"), 0u);

    server.set_response(CannedResponse{404, "", {}, false});
    app.dispatch(check_button, "click");
    // The count carries on from the first check, so this expects that check to have rendered
    // exactly once.
    ASSERT_TRUE(wait_until([&] { return renders > 1; }));
    EXPECT_EQ(app.text_overrides[status_path],
              "Could not check for updates: manifest fetch returned HTTP 404");
}

}  // namespace
}  // namespace Pelora
