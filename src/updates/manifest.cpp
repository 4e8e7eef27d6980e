#include "updates/manifest.h"

#include <algorithm>

#include "layers/json_outline.h"

namespace Pelora {
namespace {

using Json = Layers::JsonOutline;

// The top level, "platforms" and one platform entry are all the manifest needs.
constexpr int manifest_depth = 3;

// A member that is missing or not a string reads as empty text.
std::string string_member(const Json& object, const char* key)
{
    const Json* member = object.find(key);
    if (!member || !member->is_string())
        return {};
    return member->text;
}

std::string web_url_member(const Json& object, const char* key)
{
    std::string url = string_member(object, key);
    return is_web_url(url) ? url : std::string{};
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
        const char lower = (t >= 'A' && t <= 'Z') ? static_cast<char>(t - 'A' + 'a') : t;
        return p == lower;
    });
}

}  // namespace

bool is_web_url(std::string_view url)
{
    std::string_view rest;
    if (starts_with_ignoring_case(url, "http://"))
        rest = url.substr(7);
    else if (starts_with_ignoring_case(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    const auto host_end = rest.find_first_of("/?#");
    if (rest.substr(0, host_end).empty())
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool parse_manifest(std::string_view body, std::string_view platform_key, UpdateResult& result)
{
    // One linear pass that never throws; invalid text gives no document.
    const std::optional<Json> document = Layers::read_json_outline(body, manifest_depth);
    if (!document || !document->is_object()) {
        result.error = "manifest is not a JSON object";
        return false;
    }
    const Json& manifest = *document;
    result.version = string_member(manifest, "version");
    if (result.version.empty()) {
        result.error = "manifest has no \"version\"";
        return false;
    }
    result.notes_url = web_url_member(manifest, "notes_url");
    result.download_page = web_url_member(manifest, "download_page");
    result.download_url = result.download_page;

    const Json* platforms = manifest.find("platforms");
    if (platforms && platforms->is_object()) {
        const Json* entry = platforms->find(platform_key);
        if (entry && entry->is_object()) {
            const Json* url = entry->find("url");
            // An address we would not open counts as no entry, so the general page stays.
            if (url && url->is_string()) {
                if (url->text.empty() || is_web_url(url->text))
                    result.download_url = url->text;
            }
        }
    }
    return true;
}

}  // namespace Pelora
