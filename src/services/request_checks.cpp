/*
 * Decides whether a request's method, header names and values can go into an HTTP request as text.
 * Names must be non-empty tokens, while values may be empty and are searched only for bytes that
 * could end a line or the text.
 */
#include "services/request_checks.h"

#include <algorithm>
#include <string_view>

namespace Pelora {
namespace {

// The characters of an HTTP token: method and header names.
bool is_token_char(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

bool is_field_value(std::string_view text)
{
    // The explicit length keeps the NUL in the searched set; measured as a C string, the literal
    // would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

std::string request_fault(const std::string& method, const HeaderList& headers,
                          const std::string& content_type)
{
    if (!method.empty() && !is_token(method))
        return "invalid HTTP method";
    if (!is_field_value(content_type))
        return "invalid HTTP header";
    for (const auto& [name, value] : headers) {
        if (!is_token(name) || !is_field_value(value))
            return "invalid HTTP header";
    }
    return {};
}

}  // namespace Pelora
