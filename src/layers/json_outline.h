#pragma once

// A JSON reader for documents that come from users' files and from the network. It reads the text
// in one pass (nlohmann's SAX parser) in time linear in its length, keeps object
// members in file order (a repeated name is kept as often as it is written), and keeps values
// only down to a chosen depth: deeper containers are remembered by kind alone, so a huge or
// deeply nested document costs no more memory than the part a caller looks at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Layers {

struct JsonMember;

struct JsonOutline {
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;                  // every number kind, as a double
    std::string text;                   // strings
    std::vector<JsonMember> members;    // objects within the depth
    std::vector<JsonOutline> elements;  // arrays within the depth

    bool is_object() const { return kind == Kind::Object; }
    bool is_array() const { return kind == Kind::Array; }
    bool is_string() const { return kind == Kind::String; }
    bool is_number() const { return kind == Kind::Integer || kind == Kind::Unsigned || kind == Kind::Float; }
    // Empty for a container kept by kind alone, too.
    bool empty() const;

    // The last member of that name (a later member overrides an earlier one), or null; a linear
    // search, meant for the few look-ups callers make.
    const JsonOutline* find(std::string_view key) const;
};

struct JsonMember {
    std::string name;
    JsonOutline value;
};

inline bool JsonOutline::empty() const
{
    return members.empty() && elements.empty();
}

// The document, or nothing when the text is not exactly one JSON value. `keep_depth` is how many
// levels of containers keep their contents: 1 keeps the top-level members or elements (with
// containers among them empty), 2 their contents too, and so on. Never throws.
std::optional<JsonOutline> read_json_outline(std::string_view text, int keep_depth);

}  // namespace Layers
