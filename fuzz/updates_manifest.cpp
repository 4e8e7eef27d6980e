// Hostile manifests and version texts: parsing and comparison must never crash, and what the
// parser accepts must be usable. The input is read whole as a manifest, and split at its first
// line feed into two version texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_require.h"
#include "updates/manifest.h"
#include "updates/version.h"

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    Pelora::UpdateResult result;
    if (Pelora::parse_manifest(input, "windows-x86_64", result)) {
        require(!result.version.empty() && result.error.empty());
        require(result.notes_url.empty() || Pelora::is_web_url(result.notes_url));
        require(result.download_url.empty() || Pelora::is_web_url(result.download_url));
    } else {
        require(!result.error.empty());
    }

    const auto newline = input.find('\n');
    const std::string_view a = input.substr(0, newline);
    const std::string_view b =
        newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
    require(Pelora::compare_versions(a, a) == 0);
    require(sign(Pelora::compare_versions(a, b)) == -sign(Pelora::compare_versions(b, a)));
    return 0;
}
