// The checker's own logic, driven through the model. Fetches against a real HTTP server are
// covered by the services suite; here the HTTP hook answers from the test so that every status
// the checker distinguishes can be produced without a network.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "model/app.h"
#include "updates/checker.h"

namespace Pelora {
namespace {

// Truncates to whole seconds, the unit of the stored stamp, so readings taken around a check can
// bracket it even within one second.
long long now_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST(ReadUpdateConfig, CheckHoursUseLeadingIntegerRules)
{
    // Leading white space and one sign are accepted, then digits up to the first other character,
    // so "1.5" gives 1. In "- 4" the space ends the number before any digit, which gives 0. Values
    // beyond the range of int are held at its limits instead of wrapping.
    const std::pair<const char*, int> cases[] = {
        {"12", 12},
        {"abc", 0},
        {" 7x", 7},
        {"-3", -3},
        {"+5", 5},
        {"0", 0},
        {"1000", 1000},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"\t\n 9", 9},
        {"- 4", 0},
        {"1.5", 1},
    };
    for (const auto& [text, expected] : cases) {
        // A new model for every row, so no value carries over from the one before.
        PApp app;
        app.store["update.check_hours"] = text;
        EXPECT_EQ(read_update_config(app).check_hours, expected) << '"' << text << '"';
    }
}

TEST(ReadUpdateConfig, ReadsStoreKeysWithDefaults)
{
    PApp app;
    const UpdateConfig empty = read_update_config(app);
    EXPECT_EQ(empty.manifest_url, "");
    EXPECT_EQ(empty.platform_key, "");
    // The default applies only when the key is absent. Text without a number, such as "abc" in the
    // test above, gives 0 and not 24.
    EXPECT_EQ(empty.check_hours, 24);

    app.store["update.manifest_url"] = "http://127.0.0.1:1/latest.json";
    app.store["update.platform_key"] = "linux-arm64";
    const UpdateConfig set = read_update_config(app);
    EXPECT_EQ(set.manifest_url, "http://127.0.0.1:1/latest.json");
    EXPECT_EQ(set.platform_key, "linux-arm64");
}

// Gives each test a model with a version, a complete configuration and a record of what is sent
// and stored. The hooks keep a pointer to the fixture, which is sound because the model holding
// them is a member of it.
class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.version = "1.0.0";
        config.manifest_url = "http://updates.test/latest.json";
        config.platform_key = "windows-x86_64";
        app.set_store_hook(
            [this](const std::string& key, const std::string& value) { persisted.emplace_back(key, value); });
    }

    // Installs an HTTP hook that answers every request at once with `response`.
    void answer_with(HttpResponse response)
    {
        // The hook keeps its own copy of the response and calls done before it returns. Installing
        // another one replaces it, which lets a loop change the answer from row to row.
        app.set_http_hook([this, response](const HttpRequest& request, PApp::HttpCompletion done) {
            requests.push_back(request);
            done(response);
        });
    }

    // Relies on the answer arriving before check_for_updates returns, because the callback writes
    // to local variables. The count fails a test whose callback comes twice or not at all, and in
    // the latter case a default result is returned so that the test can go on.
    UpdateResult check()
    {
        std::optional<UpdateResult> result;
        int calls = 0;
        check_for_updates(app, config, [&](const UpdateResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return result.value_or(UpdateResult{});
    }

    PApp app;
    UpdateConfig config;
    std::vector<HttpRequest> requests;
    std::vector<std::pair<std::string, std::string>> persisted;
};

TEST_F(CheckerTest, ConfigurationErrorsAnswerAtOnceWithoutFetching)
{
    // The prepared answer would be a successful check with a newer version, so the errors below
    // can only come from the configuration.
    answer_with({200, R"({"version":"2.0"})", ""});
    config.manifest_url.clear();
    EXPECT_EQ(check().error, "no update manifest url configured");

    // Puts the address back, since otherwise the first error would hide the one about the version.
    config.manifest_url = "http://updates.test/latest.json";
    app.version.clear();
    const UpdateResult no_version = check();
    EXPECT_FALSE(no_version.ok);
    EXPECT_EQ(no_version.error, "no app version set");

    // An incomplete configuration does not count as a check: nothing is fetched and no time is
    // stored.
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(persisted.empty());
    EXPECT_EQ(app.store_get("update.last_check"), "");
}

TEST_F(CheckerTest, SendsOnePlainGet)
{
    answer_with({200, R"({"version":"1.0.0"})", ""});
    check();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].url, "http://updates.test/latest.json");
    EXPECT_TRUE(requests[0].headers.empty());
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[0].content_type, "");
    // The limit travels with the request, so the HTTP side can stop a long download itself. The
    // oversized row further down covers a hook that does not.
    EXPECT_EQ(requests[0].max_body_bytes, manifest_body_limit);
}

TEST_F(CheckerTest, WithoutHttpHookTheModelsAnswerIsTheError)
{
    const UpdateResult result = check();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "no http handler installed");
    // Unlike a configuration error, an attempt that fails in transport is still recorded with its
    // time.
    EXPECT_FALSE(app.store_get("update.last_check").empty());
}

// The response lists status, body and transport error. Status 0 stands for no HTTP answer at all,
// and the error text is then passed on, or "network failure" if it is empty.
struct ResponseCase {
    const char* name;
    HttpResponse response;
    bool ok;
    bool available;
    std::string error;
};

TEST_F(CheckerTest, EveryResponseIsJudgedAndRecorded)
{
    // The installed version is 1.0.0. A leading v and anything after + do not affect the
    // comparison, and 1.0.0-rc.1 ranks below the release. The 404 row carries a newer version in
    // its body to show that the status is judged first. In the last row the padding alone fills
    // the limit, so the surrounding JSON takes the body over it.
    const ResponseCase cases[] = {
        {"newer", {200, R"({"version":"1.0.1"})", ""}, true, true, ""},
        {"same", {200, R"({"version":"v1.0.0+other"})", ""}, true, false, ""},
        {"older", {200, R"({"version":"1.0.0-rc.1"})", ""}, true, false, ""},
        {"not json", {200, "<html>", ""}, false, false, "manifest is not a JSON object"},
        {"no version", {200, "{}", ""}, false, false, "manifest has no \"version\""},
        {"not found", {404, R"({"version":"9.0"})", ""}, false, false, "manifest fetch returned HTTP 404"},
        {"server error", {500, "", ""}, false, false, "manifest fetch returned HTTP 500"},
        {"redirect", {302, "", ""}, false, false, "manifest fetch returned HTTP 302"},
        {"transport", {0, "", "Connection refused"}, false, false, "Connection refused"},
        {"silent transport", {0, "", ""}, false, false, "network failure"},
        // A hook that ignores the requested limit still cannot make the check parse megabytes.
        {"oversized",
         {200, R"({"version":"2.0.0","pad":")" + std::string(manifest_body_limit, ' ') + "\"}", ""},
         false,
         false,
         "manifest is larger than 1 MB"},
    };
    for (const ResponseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each row: one stored entry is expected per check, and an
        // old stamp could pass for a new one.
        persisted.clear();
        app.store.erase("update.last_check");
        answer_with(c.response);
        const long long before = now_seconds();
        const UpdateResult result = check();
        const long long after = now_seconds();
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.available, c.available);
        EXPECT_EQ(result.error, c.error);

        ASSERT_EQ(persisted.size(), 1u);
        EXPECT_EQ(persisted[0].first, "update.last_check");
        const std::string& stamp = persisted[0].second;
        // Starts at -1 so that a stamp without digits fails the lower bound. The end pointer must
        // reach the end of the text, which shows that the stamp is a number and nothing else.
        long long seconds = -1;
        const auto parsed = std::from_chars(stamp.data(), stamp.data() + stamp.size(), seconds);
        EXPECT_EQ(parsed.ptr, stamp.data() + stamp.size()) << stamp;
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after);
        EXPECT_EQ(app.store_get("update.last_check"), stamp);
    }
}

TEST_F(CheckerTest, ResultCarriesManifestAddresses)
{
    // The raw string runs over two lines; the line break and indentation inside it are plain JSON
    // white space between members.
    answer_with(
        {200,
         R"({"version":"2.0.0","notes_url":"https://ex.test/notes","download_page":"https://ex.test/dl",
                     "platforms":{"windows-x86_64":{"url":"https://ex.test/win.exe"}}})",
         ""});
    const UpdateResult result = check();
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.available);
    EXPECT_EQ(result.version, "2.0.0");
    EXPECT_EQ(result.notes_url, "https://ex.test/notes");
    EXPECT_EQ(result.download_page, "https://ex.test/dl");
    EXPECT_EQ(result.download_url, "https://ex.test/win.exe");

    config.platform_key = "linux-x86_64";
    // The manifest lists no entry for this platform, so the general download page takes the place
    // of a direct file address.
    EXPECT_EQ(check().download_url, "https://ex.test/dl");
}

}  // namespace
}  // namespace Pelora
