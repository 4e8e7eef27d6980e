/*
 * Reads numbers leniently from SVG text and writes them with six significant digits, independently
 * of the locale. read_number does the parsing in the manner of strtod and reports how many
 * characters it used, 0 meaning no number. leading_number takes a single value from it, and
 * parse_numbers calls it repeatedly, stepping over whatever does not parse. Values beyond the
 * range of double go through out_of_range_value, which settles on infinity or zero.
 */
#include "svg/numbers.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace Pelora {
namespace {

bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// from_chars leaves the value alone when it is out of range; strtod gives infinity for too large
// and zero for too small magnitudes. The decimal (or binary) exponent estimate tells which.
double out_of_range_value(std::string_view digits, bool hex)
{
    const char exponent_mark = hex ? 'p' : 'e';
    // Estimates where the first nonzero digit stands relative to the point: "123" gives 3 and
    // "0.001" gives -2. The exponent is added afterwards, so "123e400" ends at 403 and becomes
    // infinity.
    long long magnitude = 0;
    bool seen_point = false;
    bool seen_nonzero = false;
    std::size_t i = 0;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c == '.') {
            seen_point = true;
        } else if (std::tolower(static_cast<unsigned char>(c)) == exponent_mark) {
            break;
        } else if (!seen_nonzero && c == '0') {
            if (seen_point)
                magnitude -= 1;
        } else {
            seen_nonzero = true;
            if (!seen_point)
                magnitude += 1;
        }
    }
    if (i + 1 < digits.size()) {
        long long exponent = 0;
        const bool negative_exponent = digits[i + 1] == '-';
        // from_chars accepts a '-' but not a '+', so a plus sign is stepped over.
        const auto parsed = std::from_chars(digits.data() + i + 1 + (digits[i + 1] == '+'),
                                            digits.data() + digits.size(), exponent);
        // An exponent too long even for long long is replaced by a huge one of the same sign,
        // small enough that the addition below cannot overflow.
        if (parsed.ec == std::errc::result_out_of_range)
            exponent = negative_exponent ? -(1LL << 40) : (1LL << 40);
        // A hex exponent counts powers of two, and one hex digit is worth four of them.
        magnitude += exponent / (hex ? 4 : 1);
    }
    // The value is already known to be out of range, so the sign of this rough estimate is enough.
    return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::string_view trim_space(std::string_view text)
{
    const auto begin = text.find_first_not_of(svg_trim_chars);
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(svg_trim_chars);
    return text.substr(begin, end - begin + 1);
}

// The count covers leading white space and the sign, so a caller can advance by it: " -4.5px"
// gives -4.5 and 5. On failure it is 0 and `value` is left untouched.
std::size_t read_number(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes no '+' and would take a second sign, which strtod rejects.
    if (i >= text.size() || text[i] == '+' || text[i] == '-')
        return 0;

    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double parsed = 0;
    std::from_chars_result result{first, std::errc::invalid_argument};
    bool hex = false;
    // The prefix counts only when a hex digit follows; otherwise "0x" reads as the number 0 and
    // stops at the 'x'. from_chars does not accept the prefix itself, hence the skip of two
    // characters.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X') &&
        (is_hex_digit(first[2]) || (first[2] == '.' && last - first > 3 && is_hex_digit(first[3])))) {
        hex = true;
        result = std::from_chars(first + 2, last, parsed, std::chars_format::hex);
    } else {
        // This form also reads "inf" and "nan", so a result need not be finite.
        result = std::from_chars(first, last, parsed, std::chars_format::general);
    }
    if (result.ec == std::errc::invalid_argument)
        return 0;
    if (result.ec == std::errc::result_out_of_range)
        parsed = out_of_range_value(std::string_view(first + (hex ? 2 : 0), result.ptr), hex);
    value = negative ? -parsed : parsed;
    return static_cast<std::size_t>(result.ptr - text.data());
}

double leading_number(std::string_view text)
{
    double value = 0;
    return read_number(text, value) > 0 ? value : 0.0;
}

std::vector<double> parse_numbers(std::string_view text)
{
    std::vector<double> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        double value = 0;
        const std::size_t used = read_number(text.substr(i), value);
        if (used > 0) {
            numbers.push_back(value);
            i += used;
            continue;
        }
        // Every start inside a run of white space fails the same way as the run's end, so skip
        // the run at once; that keeps long runs of spaces linear.
        while (i < text.size() && is_c_space(text[i]))
            ++i;
        // The character here cannot start a number, as the failed read looked past the same white
        // space. Dropping it guarantees progress: "10, 20px" yields 10 and 20.
        ++i;
    }
    return numbers;
}

std::vector<std::string> split_trimmed(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Reaching text.size() is allowed so that the piece after a final separator is handled like
    // the others; being empty, it is dropped. "a; ;b;" split at ';' gives "a" and "b".
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto piece = trim_space(text.substr(start, end - start));
        if (!piece.empty())
            pieces.emplace_back(piece);
        start = end + 1;
    }
    return pieces;
}

void append_number(std::string& out, double value)
{
    char buffer[32];
    // Six significant digits, not decimals: 0.1234567 becomes 0.123457 and 1234567 becomes
    // 1.23457e+06. Such text fits easily in the buffer, so the result needs no error check.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

std::string format_number(double value)
{
    std::string out;
    append_number(out, value);
    return out;
}

}  // namespace Pelora
