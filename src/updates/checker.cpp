/*
 * Runs one update check from stored settings to a finished UpdateResult. check_for_updates rejects
 * an incomplete configuration at once; otherwise it sends the request, and the response callback
 * records the time, evaluates the answer and hands the result to the completion.
 */
#include "updates/checker.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <string>

#include "model/app.h"
#include "updates/manifest.h"
#include "updates/version.h"

namespace Pelora {
namespace {

std::string decimal(long long value)
{
    // A long long needs at most 20 characters with its sign, so the conversion cannot run out of
    // room. to_chars writes no terminator, hence the explicit end.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

void record_check_time(PApp& app)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    app.store_set("update.last_check",
                  decimal(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

UpdateResult evaluate_response(const PApp& app, const std::string& platform_key, const HttpResponse& response)
{
    UpdateResult result;
    if (response.status == 200) {
        // Whatever hook delivered it, a manifest beyond the limit is not parsed on this thread.
        if (response.body.size() > manifest_body_limit) {
            result.error = "manifest is larger than " + decimal(manifest_body_limit >> 20) + " MB";
            return result;
        }
        if (parse_manifest(response.body, platform_key, result)) {
            result.ok = true;
            // An equal or older version still leaves ok true, which is how callers tell "up to
            // date" from a failed check.
            result.available = compare_versions(result.version, app.version) > 0;
        }
    } else if (response.status != 0) {
        result.error = "manifest fetch returned HTTP " + decimal(response.status);
    } else {
        result.error = response.error.empty() ? std::string("network failure") : response.error;
    }
    return result;
}

}  // namespace

int parse_leading_int(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the next multiplication from overflowing. The bound is one above
        // INT_MAX so that "-2147483648" is read exactly, while "3000000000" ends the loop and
        // saturates to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

UpdateConfig read_update_config(const PApp& app)
{
    UpdateConfig config;
    config.manifest_url = app.store_get("update.manifest_url");
    config.platform_key = app.store_get("update.platform_key");
    // A missing or empty entry keeps the default of 24, but text without digits gives 0, which
    // turns periodic checks off in the dialog.
    if (const std::string hours = app.store_get("update.check_hours"); !hours.empty())
        config.check_hours = parse_leading_int(hours);
    return config;
}

void check_for_updates(PApp& app, const UpdateConfig& config, UpdateCompletion done)
{
    // Holds done by reference, so it may only be used before done is moved into the request
    // callback below.
    const auto fail = [&done](const char* message) {
        UpdateResult result;
        result.error = message;
        if (done)
            done(result);
    };
    if (config.manifest_url.empty())
        return fail("no update manifest url configured");
    if (app.version.empty())
        return fail("no app version set");

    HttpRequest request;
    request.method = "GET";
    request.url = config.manifest_url;
    request.max_body_bytes = manifest_body_limit;
    // The callback may run after this function has returned, so it owns copies of the key and the
    // completion. The model is held by reference and must outlive the request.
    app.http(request, [&app, platform_key = config.platform_key,
                       done = std::move(done)](const HttpResponse& response) {
        // Failed fetches count as checks too, but configuration errors never get this far.
        record_check_time(app);
        const UpdateResult result = evaluate_response(app, platform_key, response);
        if (done)
            done(result);
    });
}

}  // namespace Pelora
