/*
 * Orders two version texts, returning -1, 0 or 1. compare_versions splits each text into a dotted
 * core and an optional pre-release, compares the cores piece by piece, and looks at the
 * pre-releases only when the cores are equal. The pieces are views into the caller's text, and
 * numbers are compared as digit strings, so their length has no limit.
 */
#include "updates/version.h"

#include <algorithm>
#include <cstddef>

namespace Pelora {
namespace {

struct VersionParts {
    std::string_view core;
    std::string_view pre_release;  // empty when there is none
};

VersionParts split_version(std::string_view text)
{
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V'))
        text.remove_prefix(1);
    // The build part goes first, so a dash inside it does not start a pre-release:
    // "v1.2.0-beta.1+a-b" gives "1.2.0" and "beta.1".
    if (const auto plus = text.find('+'); plus != std::string_view::npos)
        text = text.substr(0, plus);
    VersionParts parts{text, {}};
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        parts.core = text.substr(0, dash);
        parts.pre_release = text.substr(dash + 1);
    }
    return parts;
}

bool all_digits(std::string_view text)
{
    // all_of is true for an empty range, so the first test is what keeps an empty piece from
    // counting as a number.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Compares two non-empty digit strings by value, however long they are.
int compare_numbers(std::string_view a, std::string_view b)
{
    const auto strip = [](std::string_view digits) {
        const auto first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer number is the larger, and at equal length byte order is
    // numeric order. Zero strips to an empty text, the shortest of all.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

// Takes the next "."-separated piece off the front of `rest`; `exhausted` becomes true once the
// last piece has been taken, so "1." yields the pieces "1" and "".
std::string_view next_piece(std::string_view& rest, bool& exhausted)
{
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos) {
        // The rest stays as it is, so callers must check the flag first or they would get the last
        // piece again.
        exhausted = true;
        return rest;
    }
    const auto piece = rest.substr(0, dot);
    rest.remove_prefix(dot + 1);
    return piece;
}

int compare_cores(std::string_view a, std::string_view b)
{
    static constexpr std::string_view zero = "0";
    bool a_done = false;
    bool b_done = false;
    // Runs until both sides are used up, with "0" filling in for the shorter: "1.2" equals
    // "1.2.0", and "1.10" is above "1.9". A piece that is not a number also counts as 0.
    while (!a_done || !b_done) {
        std::string_view pa = a_done ? zero : next_piece(a, a_done);
        std::string_view pb = b_done ? zero : next_piece(b, b_done);
        if (!all_digits(pa))
            pa = zero;
        if (!all_digits(pb))
            pb = zero;
        if (const int order = compare_numbers(pa, pb); order != 0)
            return order;
    }
    return 0;
}

int compare_identifiers(std::string_view a, std::string_view b)
{
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric)
        return compare_numbers(a, b);
    // A numeric identifier ranks below one with other characters, so "1" comes before "alpha".
    // Mixed ones go by bytes, which puts "rc10" before "rc9", whereas "rc.10" comes after "rc.9".
    if (a_numeric != b_numeric)
        return a_numeric ? -1 : 1;
    // std::string_view compares through char_traits<char>, which orders bytes as unsigned.
    return sign(a.compare(b));
}

int compare_pre_releases(std::string_view a, std::string_view b)
{
    bool a_done = false;
    bool b_done = false;
    while (!a_done && !b_done) {
        const auto ia = next_piece(a, a_done);
        const auto ib = next_piece(b, b_done);
        if (const int order = compare_identifiers(ia, ib); order != 0)
            return order;
    }
    // Every shared identifier was equal: the shorter list is the older version.
    if (a_done && b_done)
        return 0;
    // For example, "alpha" is older than "alpha.1".
    return a_done ? -1 : 1;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b)
{
    const VersionParts pa = split_version(a);
    const VersionParts pb = split_version(b);
    if (const int order = compare_cores(pa.core, pb.core); order != 0)
        return order;
    const bool a_pre = !pa.pre_release.empty();
    const bool b_pre = !pb.pre_release.empty();
    if (!a_pre && !b_pre)
        return 0;
    // With equal cores a pre-release is older than the release itself: "3.2.0-beta" comes before
    // "3.2.0".
    if (a_pre != b_pre)
        return a_pre ? -1 : 1;
    return compare_pre_releases(pa.pre_release, pb.pre_release);
}

}  // namespace Pelora
