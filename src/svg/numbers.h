// Locale-independent reading and writing of the numbers found in SVG and CSS text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Pelora {

// The white space that SVG attribute lists and CSS declarations are trimmed of.
inline constexpr std::string_view svg_trim_chars = " \t\r\n";

std::string_view trim_space(std::string_view text);

// Reads one number at the start of text the way strtod does in the C locale (leading white space,
// a sign, decimal or hexadecimal digits, inf and nan). Returns the number of characters used,
// 0 when no number starts there; out-of-range values become infinity or zero as strtod makes them.
std::size_t read_number(std::string_view text, double& value);

// The number at the start of text, or 0 when there is none.
double leading_number(std::string_view text);

// Every number in text, read left to right; characters that start no number are skipped one by one.
std::vector<double> parse_numbers(std::string_view text);

// Pieces of text between occurrences of separator, each trimmed, empty pieces dropped.
std::vector<std::string> split_trimmed(std::string_view text, char separator);

// Appends value as printf "%.6g" would in the C locale.
void append_number(std::string& out, double value);
std::string format_number(double value);

}  // namespace Pelora
