/*
 * Turns JSON text into a JsonOutline tree by answering the events of nlohmann's SAX parser. A
 * container's start pushes an entry on a stack; its end pops the finished node into the entry
 * below, or into the root when none is left, and scalars are attached the same way. Once the stack
 * is as deep as the caller wants, a further container is attached at once without contents, and a
 * counter follows its nesting until it closes. The tree is handed out only after the parser has
 * accepted the text.
 */
#include "layers/json_outline.h"

#include <nlohmann/json.hpp>

namespace Layers {
namespace {

// Builds the outline from nlohmann's SAX events. The parser keeps its nesting on a heap stack, and
// so does this builder, so no input depth can exhaust the call stack.
class OutlineBuilder {
public:
    using string_t = nlohmann::json::string_t;

    explicit OutlineBuilder(int keep_depth) : keep_depth_(keep_depth) {}

    bool null() { return scalar(JsonOutline{}); }
    bool boolean(bool value)
    {
        JsonOutline node;
        node.kind = JsonOutline::Kind::Boolean;
        node.boolean = value;
        return scalar(std::move(node));
    }
    // The parser reports negative integers as signed and the others as unsigned.
    bool number_integer(nlohmann::json::number_integer_t value)
    {
        // A double holds every integer only up to 2^53, so a larger one may be rounded.
        return number(JsonOutline::Kind::Integer, static_cast<double>(value));
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t value)
    {
        return number(JsonOutline::Kind::Unsigned, static_cast<double>(value));
    }
    bool number_float(nlohmann::json::number_float_t value, const string_t&)
    {
        return number(JsonOutline::Kind::Float, value);
    }
    bool string(string_t& text)
    {
        if (skipping())
            return true;
        JsonOutline node;
        node.kind = JsonOutline::Kind::String;
        node.text = std::move(text);
        place(std::move(node));
        return true;
    }
    bool binary(nlohmann::json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(JsonOutline::Kind::Object); }
    bool start_array(std::size_t) { return open(JsonOutline::Kind::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& name)
    {
        // The name waits in the open object until place() takes it along with the value. While
        // skipping, the name belongs to a dropped object, and with a keep depth of 0 there is no
        // stack entry to hold it.
        if (!skipping())
            stack_.back().key = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<JsonOutline> result()
    {
        if (!done_ || !stack_.empty())
            return std::nullopt;
        return std::move(root_);
    }

private:
    struct Open {
        JsonOutline node;
        std::string key;  // name of the member being read
    };

    // Inside a container beyond the kept depth: only nesting is counted.
    bool skipping() const { return skipped_ > 0; }

    bool number(JsonOutline::Kind kind, double value)
    {
        JsonOutline node;
        node.kind = kind;
        node.number = value;
        return scalar(std::move(node));
    }

    bool scalar(JsonOutline node)
    {
        if (!skipping())
            place(std::move(node));
        return true;
    }

    bool open(JsonOutline::Kind kind)
    {
        if (skipping()) {
            ++skipped_;
            return true;
        }
        // With a depth of 1, {"a":[1,[2]]} pushes the object, places the array under "a" without
        // elements and sets skipped_ to 1; the inner array raises it to 2, and the two ends bring
        // it back to 0 before the object closes.
        if (static_cast<int>(stack_.size()) >= keep_depth_) {
            // Kept by kind alone; its contents are read and dropped.
            JsonOutline node;
            node.kind = kind;
            place(std::move(node));
            skipped_ = 1;
            return true;
        }
        stack_.emplace_back();
        stack_.back().node.kind = kind;
        return true;
    }

    bool close()
    {
        if (skipping()) {
            // The node was already placed when this container opened, so its end only lowers the
            // count.
            --skipped_;
            return true;
        }
        // Popped before placing, since place() takes the top of the stack as the parent.
        JsonOutline node = std::move(stack_.back().node);
        stack_.pop_back();
        place(std::move(node));
        return true;
    }

    void place(JsonOutline node)
    {
        if (stack_.empty()) {
            root_ = std::move(node);
            done_ = true;
            return;
        }
        Open& parent = stack_.back();
        if (parent.node.kind == JsonOutline::Kind::Array) {
            parent.node.elements.push_back(std::move(node));
            return;
        }
        parent.node.members.push_back(JsonMember{std::move(parent.key), std::move(node)});
    }

    int keep_depth_;
    std::vector<Open> stack_;
    int skipped_ = 0;
    JsonOutline root_;
    bool done_ = false;
};

}  // namespace

const JsonOutline* JsonOutline::find(std::string_view key) const
{
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->name == key)
            return &it->value;
    }
    return nullptr;
}

std::optional<JsonOutline> read_json_outline(std::string_view text, int keep_depth)
{
    OutlineBuilder builder(keep_depth);
    // Malformed text ends the parse through the false return, as parse_error() does not throw; the
    // catch covers exceptions such as a failed allocation.
    try {
        // Strict: exactly one value, nothing but white space after it.
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return builder.result();
}

}  // namespace Layers
