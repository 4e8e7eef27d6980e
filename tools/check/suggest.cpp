/*
 * Ranks known names by case-blind Levenshtein distance, keeps the nearest within a length-based
 * limit, and wraps it as a hint; an empty string means no suggestion.
 */
#include "check/suggest.h"

#include <algorithm>
#include <cctype>

namespace Pelora::Check {

std::size_t edit_distance(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // One row replaces the full table: entering pass i, row[j] is the distance from a's first i -
    // 1 characters to b's first j.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous pass's value at j - 1, which row[j - 1] no longer has.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearest_name(std::string_view name, const std::vector<std::string_view>& candidates)
{
    // A third rounded up, at least 1: three letters allow 1 edit, four allow 2.
    const std::size_t limit = std::max<std::size_t>(1, (name.size() + 2) / 3);
    std::string_view best;
    std::size_t best_distance = limit + 1;
    for (const auto candidate : candidates) {
        // Only an exact match is skipped; a case-only difference stays, at distance 0.
        if (candidate == name)
            continue;
        const std::size_t distance = edit_distance(name, candidate);
        // Strict, so the earliest candidate wins a tie.
        if (distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best_distance <= limit ? std::string(best) : std::string();
}

std::string did_you_mean(const std::string& suggestion)
{
    return suggestion.empty() ? std::string() : "; did you mean `" + suggestion + "`?";
}

}  // namespace Pelora::Check
