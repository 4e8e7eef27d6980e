#include "updates/manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace Pelora {
namespace {

using Json = nlohmann::ordered_json;

// A member that is missing or not a string reads as empty text.
std::string string_member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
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
    // Parsing without exceptions: invalid text comes back as a "discarded" value.
    const Json manifest = Json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
    if (!manifest.is_object()) {
        result.error = "manifest is not a JSON object";
        return false;
    }
    result.version = string_member(manifest, "version");
    if (result.version.empty()) {
        result.error = "manifest has no \"version\"";
        return false;
    }
    result.notes_url = web_url_member(manifest, "notes_url");
    result.download_page = web_url_member(manifest, "download_page");
    result.download_url = result.download_page;

    const auto platforms = manifest.find("platforms");
    if (platforms != manifest.end() && platforms->is_object()) {
        const auto entry = platforms->find(std::string(platform_key));
        if (entry != platforms->end() && entry->is_object()) {
            const auto url = entry->find("url");
            // An address we would not open counts as no entry, so the general page stays.
            if (url != entry->end() && url->is_string()) {
                std::string text = url->get<std::string>();
                if (text.empty() || is_web_url(text))
                    result.download_url = std::move(text);
            }
        }
    }
    return true;
}

}  // namespace Pelora
