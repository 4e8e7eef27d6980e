// Hostile answers to the update check: whatever status and body the HTTP hook delivers, the
// checker calls back exactly once, records the check, and either understands the manifest or
// says why not. The first two bytes pick the status, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_require.h"
#include "model/app.h"
#include "updates/checker.h"
#include "updates/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int statuses[] = {200, 200, 200, 0, 204, 301, 404, 500, -1, 999};
    Pelora::HttpResponse response;
    response.status = size ? statuses[data[0] % std::size(statuses)] : 200;
    if (size > 1 && response.status == 0 && (data[1] & 1))
        response.error = "Connection refused";
    const std::size_t skip = size < 2 ? size : 2;
    response.body.assign(reinterpret_cast<const char*>(data) + skip, size - skip);

    Pelora::PApp app;
    app.version = "1.0.0";
    int requests = 0;
    app.set_http_hook([&](const Pelora::HttpRequest& request, Pelora::PApp::HttpCompletion done) {
        ++requests;
        require(request.method == "GET" && request.max_body_bytes == Pelora::manifest_body_limit);
        done(response);
    });
    Pelora::UpdateConfig config;
    config.manifest_url = "https://updates.example/latest.json";
    config.platform_key = "linux-x86_64";
    int calls = 0;
    Pelora::check_for_updates(app, config, [&](const Pelora::UpdateResult& result) {
        ++calls;
        if (result.ok) {
            require(response.status == 200 && result.error.empty() && !result.version.empty());
            require(result.download_url.empty() || Pelora::is_web_url(result.download_url));
        } else {
            require(!result.error.empty() && !result.available);
        }
    });
    require(requests == 1 && calls == 1);
    require(!app.store_get("update.last_check").empty());
    return 0;
}
