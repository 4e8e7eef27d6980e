/*
 * Tests how a JSON update manifest becomes an UpdateResult and which addresses count as web
 * addresses. A table of bodies drives parse_manifest with a fixed platform key and compares the
 * error and the extracted strings exactly. Separate tests cover the rejection of other URL
 * schemes, is_web_url on its own, and documents that are extremely deep or large. Each parse gets
 * a new result object, so nothing left by one input can hide a mistake in the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "updates/manifest.h"

namespace Pelora {
namespace {

// One row of the table: the name labels failures, the body is the input, and the remaining fields
// are the expected outcome. Rows that fail to parse expect the version and the addresses to stay
// empty.
struct ManifestCase {
    const char* name;
    std::string body;
    bool parsed;
    std::string error;
    std::string version;
    std::string notes_url;
    std::string download_page;
    std::string download_url;
};

// Compared with the reported error character by character, so rewording a message in the parser
// means changing it here too.
const std::string no_version = "manifest has no \"version\"";
const std::string not_object = "manifest is not a JSON object";

TEST(ParseManifest, Cases)
{
    // The rows fix how download_url is chosen: it starts as the download page and is replaced by
    // the url of the requested platform if that is a string. A missing platform or a url of 5
    // keeps the page, while an empty string replaces it and leaves no download address.
    const ManifestCase cases[] = {
        {"full",
         R"({"version":"3.2.0","notes_url":"https://ex.test/notes","download_page":"https://ex.test/dl",
            "platforms":{"windows-x86_64":{"url":"https://ex.test/win.exe"},"linux":{"url":"https://ex.test/l"}}})",
         true, "", "3.2.0", "https://ex.test/notes", "https://ex.test/dl", "https://ex.test/win.exe"},
        {"only version", R"({"version":"1.0"})", true, "", "1.0", "", "", ""},
        {"other platform only",
         R"({"version":"2","download_page":"http://ex.test/p","platforms":{"mac":{"url":"https://m"}}})",
         true, "", "2", "", "http://ex.test/p", "http://ex.test/p"},
        {"platform url not a string",
         R"({"version":"2","download_page":"https://ex.test/p","platforms":{"windows-x86_64":{"url":5}}})",
         true, "", "2", "", "https://ex.test/p", "https://ex.test/p"},
        {"platform entry not an object",
         R"({"version":"2","download_page":"https://p.test","platforms":{"windows-x86_64":"https://x"}})",
         true, "", "2", "", "https://p.test", "https://p.test"},
        {"platforms not an object",
         R"({"version":"2","download_page":"https://p.test","platforms":[{"url":"https://x"}]})", true, "",
         "2", "", "https://p.test", "https://p.test"},
        {"empty platform url replaces the page",
         R"({"version":"2","download_page":"https://p.test","platforms":{"windows-x86_64":{"url":""}}})",
         true, "", "2", "", "https://p.test", ""},
        {"wrong types read as empty", R"({"version":"2","notes_url":1,"download_page":null})", true, "", "2",
         "", "", ""},
        {"other keys ignored", R"({"extra":{"deep":[1,2,3]},"version":"4"})", true, "", "4", "", "", ""},
        {"array", R"([{"version":"1.0"}])", false, not_object, "", "", "", ""},
        {"string", R"("1.0")", false, not_object, "", "", "", ""},
        {"null", "null", false, not_object, "", "", "", ""},
        {"invalid json", R"({"version":"1.0")", false, not_object, "", "", "", ""},
        {"trailing garbage", R"({"version":"1.0"} x)", false, not_object, "", "", "", ""},
        {"empty body", "", false, not_object, "", "", "", ""},
        {"invalid utf-8 in a string", "{\"version\":\"1.\xff\"}", false, not_object, "", "", "", ""},
        {"empty object", "{}", false, no_version, "", "", "", ""},
        {"numeric version", R"({"version":1.5})", false, no_version, "", "", "", ""},
        {"empty version", R"({"version":""})", false, no_version, "", "", "", ""},
    };
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateResult result;
        EXPECT_EQ(parse_manifest(c.body, "windows-x86_64", result), c.parsed);
        EXPECT_EQ(result.error, c.error);
        // Parsing leaves ok false even when it succeeds, so a caller cannot use that field to tell
        // whether the manifest was read; the return value says so.
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.version, c.version);
        EXPECT_EQ(result.notes_url, c.notes_url);
        EXPECT_EQ(result.download_page, c.download_page);
        EXPECT_EQ(result.download_url, c.download_url);
    }
}

// Manifest addresses reach the desktop's URL handler, which may start local programs for
// schemes other than http and https; such addresses read as absent.
TEST(ParseManifest, OnlyWebAddressesAreTaken)
{
    // The platform address has a refused scheme, so it reads as absent and the download page is
    // used instead. This differs from an empty platform url, which does replace the page.
    const char* body =
        R"({"version":"2","notes_url":"file:///etc/passwd","download_page":"https://ex.test/dl",
        "platforms":{"windows-x86_64":{"url":"smb://share/evil.exe"}}})";
    UpdateResult result;
    ASSERT_TRUE(parse_manifest(body, "windows-x86_64", result));
    EXPECT_EQ(result.notes_url, "");
    EXPECT_EQ(result.download_url, "https://ex.test/dl");

    UpdateResult relative;
    // A relative address has no scheme, so it is dropped like a foreign one. With no platforms in
    // the body, the empty platform key plays no part.
    ASSERT_TRUE(parse_manifest(R"({"version":"2","download_page":"/downloads/x.exe"})", "", relative));
    EXPECT_EQ(relative.download_page, "");
    EXPECT_EQ(relative.download_url, "");
}

TEST(IsWebUrl, Table)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.test/a?b#c", true},
        {"http://example.test", true},
        {"HTTPS://Example.test/", true},
        {"http://127.0.0.1:8080/x", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"http://?q", false},
        {"file:///tmp/x", false},
        {"javascript:alert(1)", false},
        {"steam://run/1", false},
        {"//example.test/x", false},
        {"/relative/path", false},
        {"example.test", false},
        {" https://example.test", false},
        {"https://example.test/a\nb", false},
        {"https://example.test/\x7f", false},
        {"httpx://example.test", false},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(is_web_url(url), expected) << url;
}

TEST(ParseManifest, DeeplyNestedAndLargeDocumentsDoNotCrash)
{
    // The brackets balance, so this is well-formed JSON 100000 levels deep; it fails only because
    // the outermost value is an array.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    UpdateResult result;
    EXPECT_FALSE(parse_manifest(deep, "", result));
    EXPECT_EQ(result.error, not_object);

    // The same depth under a key the parser ignores must not cost the manifest its version.
    const std::string nested_value =
        R"({"version":"9","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    UpdateResult nested;
    EXPECT_TRUE(parse_manifest(nested_value, "", nested));
    EXPECT_EQ(nested.version, "9");

    // Here the input ends with every object still open, which must end in an ordinary failure.
    const std::string unclosed = std::string(100000, '{');
    UpdateResult broken;
    EXPECT_FALSE(parse_manifest(unclosed, "", broken));

    // The version alone is 4 << 20 = 4194304 characters long and must come back uncut.
    const std::string big = R"({"version":")" + std::string(4 << 20, '7') + R"("})";
    UpdateResult large;
    EXPECT_TRUE(parse_manifest(big, "", large));
    EXPECT_EQ(large.version.size(), std::size_t{4} << 20);
}

}  // namespace
}  // namespace Pelora
