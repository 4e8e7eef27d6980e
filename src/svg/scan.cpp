// The tolerant scanner: finds elements and attribute positions without validating anything.
#include <string_view>

#include "svg/document.h"

namespace Pelora {
namespace {

constexpr auto npos = std::string_view::npos;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the attributes between pos and gt, the index of the tag's closing ">". Values are stored
// as written, without decoding entities.
void read_attributes(std::string_view source, std::size_t pos, std::size_t gt, SvgElement& element)
{
    while (pos < gt) {
        const char c = source[pos];
        if (is_space(c) || c == '/') {
            ++pos;
            continue;
        }
        std::size_t name_end = pos;
        while (name_end < gt && source[name_end] != '=' && !is_space(source[name_end]))
            ++name_end;
        SvgAttribute attribute;
        attribute.name = std::string(source.substr(pos, name_end - pos));
        pos = name_end;
        while (pos < gt && is_space(source[pos]))
            ++pos;
        if (pos < gt && source[pos] == '=') {
            ++pos;
            while (pos < gt && is_space(source[pos]))
                ++pos;
            if (pos < gt && (source[pos] == '"' || source[pos] == '\'')) {
                const char quote = source[pos];
                // The search is cut off at gt so that a quote further on in the document cannot
                // close this value.
                const std::size_t close = source.substr(0, gt).find(quote, pos + 1);
                if (close == npos) {
                    // An unbalanced quote takes the rest of the tag and gives no value.
                    pos = gt;
                } else {
                    // The offsets are half-open positions in the whole source, not in the tag, so
                    // they can be used to locate the value in the original text.
                    attribute.value_begin = pos + 1;
                    attribute.value_end = close;
                    attribute.value = std::string(source.substr(pos + 1, close - pos - 1));
                    pos = close + 1;
                }
            }
        }
        // A stray "=" leaves the name empty; it is consumed together with any quoted value after
        // it, and nothing is stored.
        if (!attribute.name.empty())
            element.attributes.push_back(std::move(attribute));
    }
}

// The ">" that ends the start tag opened at `pos`: the first one outside quoted attribute values,
// since a value may itself hold ">". A value whose quote is never closed ends at the first ">"
// after it, so one broken quote cannot swallow the rest of the document.
std::size_t tag_end(std::string_view source, std::size_t pos)
{
    for (std::size_t i = pos + 1; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '>')
            return i;
        // Quotes matter only after an equals sign; one elsewhere in the tag does not hide a ">".
        if (c != '=')
            continue;
        std::size_t value = i + 1;
        while (value < source.size() && is_space(source[value]))
            ++value;
        if (value >= source.size() || (source[value] != '"' && source[value] != '\''))
            continue;
        const std::size_t close = source.find(source[value], value + 1);
        if (close == npos)
            return source.find('>', i);
        // Continues after the closing quote. In <a t="x>y"> the ">" at 7 is passed over and 10 is
        // returned.
        i = close;
    }
    return npos;
}

}  // namespace

// Names are compared case-sensitively and the first of any duplicates wins. The pointer refers
// into attributes, so changing that vector can invalidate it.
const SvgAttribute* SvgElement::find_attribute(std::string_view name) const
{
    for (const auto& attribute : attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

// A missing attribute and an empty one look the same here; find_attribute tells them apart.
std::string_view SvgElement::attribute(std::string_view name) const
{
    const SvgAttribute* found = find_attribute(name);
    return found ? std::string_view(found->value) : std::string_view{};
}

// Returns the elements in the order of their start tags, linked by index because the vector
// reallocates as it grows. The open stack holds the indices of elements still waiting for an end
// tag, innermost last. Where a construct is cut off, the scan stops and returns what it has.
std::vector<SvgElement> scan_svg(std::string_view source)
{
    std::vector<SvgElement> elements;
    std::vector<std::int32_t> open;
    std::size_t pos = 0;
    while (pos < source.size()) {
        if (source[pos] != '<') {
            const std::size_t next = source.find('<', pos);
            if (next == npos)
                break;
            // Text belongs to the innermost open element, and pieces split by children or comments
            // are joined. Text outside any element is dropped.
            if (!open.empty())
                elements[static_cast<std::size_t>(open.back())].text.append(source.substr(pos, next - pos));
            pos = next;
            continue;
        }
        const std::string_view rest = source.substr(pos);
        // Comments and CDATA must be recognised before the general "<!" case, which ends at the
        // first ">" and would stop too early in <!-- a > b -->.
        if (rest.starts_with("<!--")) {
            const std::size_t close = source.find("-->", pos + 4);
            if (close == npos)
                break;
            pos = close + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            const std::size_t close = source.find("]]>", pos + 9);
            if (!open.empty()) {
                // Without a terminator the rest of the source becomes the element's text, and the
                // scan then ends.
                const std::size_t stop = close == npos ? source.size() : close;
                elements[static_cast<std::size_t>(open.back())].text.append(
                    source.substr(pos + 9, stop - pos - 9));
            }
            if (close == npos)
                break;
            pos = close + 3;
            continue;
        }
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            const std::size_t close = source.find('>', pos + 2);
            if (close == npos)
                break;
            pos = close + 1;
            continue;
        }
        if (rest.starts_with("</")) {
            const std::size_t close = source.find('>', pos + 2);
            const std::size_t after = close == npos ? source.size() : close + 1;
            // An end tag closes the innermost open element without comparing names; with nothing
            // open it is ignored.
            if (!open.empty()) {
                elements[static_cast<std::size_t>(open.back())].end = after;
                open.pop_back();
            }
            pos = after;
            continue;
        }

        const std::size_t gt = tag_end(source, pos);
        if (gt == npos)
            break;
        // gt is at least pos + 1, so the character before it exists.
        const bool self_closing = source[gt - 1] == '/';
        std::size_t name_end = pos + 1;
        while (name_end < gt && !is_space(source[name_end]) && source[name_end] != '/')
            ++name_end;

        SvgElement element;
        element.tag = std::string(source.substr(pos + 1, name_end - pos - 1));
        element.name_end = name_end;
        element.start = pos;
        element.parent = open.empty() ? -1 : open.back();
        read_attributes(source, name_end, gt, element);
        if (self_closing)
            element.end = gt + 1;

        // Taken before the push_back below, when the size is still the index the element will get.
        // A parent's index is thus lower than those of its children.
        const auto index = static_cast<std::int32_t>(elements.size());
        if (element.parent >= 0)
            elements[static_cast<std::size_t>(element.parent)].children.push_back(index);
        elements.push_back(std::move(element));
        // A self-closing element already has its end and cannot contain anything, so it never goes
        // on the stack.
        if (!self_closing)
            open.push_back(index);
        pos = gt + 1;
    }
    return elements;
}

}  // namespace Pelora
