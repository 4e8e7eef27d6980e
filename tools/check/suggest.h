#pragma once

// The nearest known name to a misspelt one, for "did you mean" hints.

#include <string>
#include <string_view>
#include <vector>

namespace Pelora::Check {

// Edit distance between two texts, letters compared without regard to case.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate closest to `name`, when it is close enough to be a likely slip (about a third of
// the name's letters at most); empty otherwise.
std::string nearest_name(std::string_view name, const std::vector<std::string_view>& candidates);

// "; did you mean `X`?" for a suggestion, else empty.
std::string did_you_mean(const std::string& suggestion);

}  // namespace Pelora::Check
