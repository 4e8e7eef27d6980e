#pragma once

// The evaluated interface: one RenderNode per visible element, produced by PApp::build_tree
// and handed to the view through render patches.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layers/shared_style.h"

namespace Pelora {

enum class NodeKind : std::int32_t {
    Box = 0,
    Text = 1,
    Button = 2,
    Icon = 3,
    Editor = 4,
    Image = 5,
    Video = 6,
    Markdown = 7,
    QR = 8,
    CheckBox = 9,
    Link = 10,
    Host = 11,
    Scanner = 12,
    ComboBox = 13,
};

// The base layer name that selects a kind ("Box" for Box); used by kind lookup and tests.
std::string_view node_kind_layer_name(NodeKind kind);

using OptionList = std::vector<std::pair<std::string, std::string>>;  // (value, label)

struct RenderNode {
    NodeKind kind = NodeKind::Box;
    std::string name;
    std::string path;
    std::string text;
    // Shared with other nodes that evaluate alike; write through style.edit().
    Layers::SharedStyle style;
    std::vector<RenderNode> children;

    // A combo box's options and the value chosen among them; empty for every other node.
    const OptionList& options() const { return choice_.get().options; }
    const std::string& selected() const { return choice_.get().selected; }
    void set_options(OptionList options) { choice_.edit().options = std::move(options); }
    void set_selected(std::string selected) { choice_.edit().selected = std::move(selected); }
    void clear_choice() { choice_.clear(); }
    void swap_choice(RenderNode& other) noexcept { std::swap(choice_, other.choice_); }

private:
    // Only combo boxes have a choice, so it lives apart: every other node of a long list is the
    // size of two strings smaller. Copies copy the choice, as they would a member.
    class Choice {
    public:
        struct Fields {
            OptionList options;
            std::string selected;
        };
        Choice() = default;
        Choice(const Choice& other)
            : fields_(other.fields_ ? std::make_unique<Fields>(*other.fields_) : nullptr)
        {
        }
        Choice(Choice&&) noexcept = default;
        Choice& operator=(const Choice& other)
        {
            if (this != &other)
                fields_ = other.fields_ ? std::make_unique<Fields>(*other.fields_) : nullptr;
            return *this;
        }
        Choice& operator=(Choice&&) noexcept = default;

        const Fields& get() const { return fields_ ? *fields_ : none(); }
        Fields& edit()
        {
            if (!fields_)
                fields_ = std::make_unique<Fields>();
            return *fields_;
        }
        void clear() { fields_.reset(); }

    private:
        static const Fields& none()
        {
            static const Fields empty;
            return empty;
        }
        std::unique_ptr<Fields> fields_;
    };
    Choice choice_;

    // The incremental render's own bookkeeping (see RenderNodeMark); nothing else reads it.
    friend struct RenderNodeMark;
    // A mark that render leaves on nodes of its own tree. Moves carry it along; a copy starts
    // without it, so a tree copied in from outside is never taken for the one render left behind.
    struct Mark {
        Mark() = default;
        Mark(const Mark&) noexcept {}
        Mark(Mark&& other) noexcept : value(other.value) { other.value = 0; }
        Mark& operator=(const Mark&) noexcept
        {
            value = 0;
            return *this;
        }
        Mark& operator=(Mark&& other) noexcept
        {
            value = other.value;
            if (&other != this)
                other.value = 0;
            return *this;
        }
        std::uint64_t value = 0;
    };
    Mark mark_;
};

// What a list item passes down to its descendants while it is built.
struct ItemContext {
    const std::map<std::string, std::string>* fields = nullptr;  // null outside list items
    std::string list;
    std::string item;
};

}  // namespace Pelora
