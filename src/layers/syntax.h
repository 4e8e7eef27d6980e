#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Layers {

// A name as written. Each word holds its alternatives: one for a plain word, several for an
// expansion such as (Top, Bottom).
struct Compound {
    std::vector<std::vector<std::string>> words;
    std::int64_t line = 0;

    bool operator==(const Compound&) const = default;
};

struct DeclName {
    std::vector<Compound> traversal;
    Compound group;
    Compound name;

    bool operator==(const DeclName&) const = default;
};

// Channels are 0..255, alpha first.
struct Color {
    std::int32_t a = 0;
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;

    bool operator==(const Color&) const = default;
};

// none, boolean, number, string, colour, in this order.
using Literal = std::variant<std::monostate, bool, double, std::string, Color>;

// A reference to another layer or attribute with every word already joined.
struct Reference {
    std::vector<std::string> traversal;
    std::string group;
    std::string name;

    bool operator==(const Reference&) const = default;
};

// A fresh Expression is the Literal none.
using Expression = std::variant<Literal, Reference>;

struct StateValue {
    std::vector<std::string> states;
    Expression value;

    bool operator==(const StateValue&) const = default;
};

struct AttributeDecl {
    DeclName name;
    Expression value;
    std::vector<StateValue> states;

    bool operator==(const AttributeDecl&) const = default;
};

struct GroupSet {
    DeclName name;
    std::vector<AttributeDecl> attributes;

    bool operator==(const GroupSet&) const = default;
};

struct StateSet {
    std::vector<std::string> states;
    std::vector<AttributeDecl> attributes;
    std::vector<GroupSet> group_sets;

    bool operator==(const StateSet&) const = default;
};

// One layer declaration; the root one, with an empty name, stands for a whole file.
struct LayerDecl {
    DeclName name;
    std::optional<Reference> base;
    std::vector<LayerDecl> layers;
    std::vector<AttributeDecl> attributes;
    std::vector<GroupSet> group_sets;
    std::vector<StateSet> state_sets;

    bool operator==(const LayerDecl&) const = default;
};

}  // namespace Layers
