#include "layers/json_outline.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Layers {
namespace {

// Builds the outline from the reader's events. The reader runs in its iterative mode and this
// builder keeps its nesting on a heap stack, so no input depth can exhaust the call stack.
class OutlineBuilder {
public:
    explicit OutlineBuilder(int keep_depth) : keep_depth_(keep_depth) {}

    bool Null() { return scalar(JsonOutline{}); }
    bool Bool(bool value)
    {
        JsonOutline node;
        node.kind = JsonOutline::Kind::Boolean;
        node.boolean = value;
        return scalar(std::move(node));
    }
    // The reader reports negative integers as signed and the others as unsigned.
    bool Int(int value) { return number(JsonOutline::Kind::Integer, value); }
    bool Int64(std::int64_t value) { return number(JsonOutline::Kind::Integer, static_cast<double>(value)); }
    bool Uint(unsigned value) { return number(JsonOutline::Kind::Unsigned, value); }
    bool Uint64(std::uint64_t value)
    {
        return number(JsonOutline::Kind::Unsigned, static_cast<double>(value));
    }
    bool Double(double value) { return number(JsonOutline::Kind::Float, value); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (skipping())
            return true;
        JsonOutline node;
        node.kind = JsonOutline::Kind::String;
        node.text.assign(text, length);
        place(std::move(node));
        return true;
    }

    bool StartObject() { return open(JsonOutline::Kind::Object); }
    bool StartArray() { return open(JsonOutline::Kind::Array); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (!skipping())
            stack_.back().key.assign(text, length);
        return true;
    }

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
            --skipped_;
            return true;
        }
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
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseFullPrecisionFlag;
    if (reader.Parse<flags>(stream, builder).IsError())
        return std::nullopt;
    return builder.result();
}

}  // namespace Layers
