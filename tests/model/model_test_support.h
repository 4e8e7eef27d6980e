#pragma once

// Shared set-up for the model tests: a model loaded from the fixture framework (widget layers,
// the Theme mount and a few theme files) plus application styles written by the test.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/app.h"

namespace Pelora::Testing {

inline std::string fixture(const std::string& relative)
{
    return std::string(PELORA_FIXTURES) + "/model/" + relative;
}

inline std::string framework_styles()
{
    return fixture("framework/styles");
}
inline std::string framework_themes()
{
    return fixture("framework/themes");
}

// A directory below the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("pelora-model-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string write(const std::string& name, const std::string& text) const
    {
        auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// A model loaded like the runtime loads it, with one application style text, rendering `root`.
struct LoadedApp {
    explicit LoadedApp(const std::string& style_text, const std::string& root_path = "App")
    {
        styles.write("app.lyr", style_text);
        loaded = app.load(framework_themes(), framework_styles(), "Dark (tester)", {styles.path()});
        app.root = root_path;
    }
    TempDir styles;
    PApp app;
    bool loaded = false;
};

inline const RenderNode* find_node(const RenderNode& node, const std::string& path)
{
    if (node.path == path)
        return &node;
    for (const auto& child : node.children)
        if (auto* found = find_node(child, path))
            return found;
    return nullptr;
}

inline std::vector<std::string> child_names(const RenderNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back(child.name);
    return names;
}

inline std::vector<ListEntry> entries(const std::vector<std::string>& ids, const std::string& field = "label")
{
    std::vector<ListEntry> list;
    for (const auto& id : ids)
        list.push_back({id, {{field, "text of " + id}}});
    return list;
}

// Two render trees agree in everything the view reads.
inline void expect_same(const RenderNode& a, const RenderNode& b, const std::string& where)
{
    ASSERT_EQ(a.path, b.path) << where;
    EXPECT_EQ(a.kind, b.kind) << where << " " << a.path;
    EXPECT_EQ(a.name, b.name) << where << " " << a.path;
    EXPECT_EQ(a.text, b.text) << where << " " << a.path;
    EXPECT_TRUE(a.style == b.style) << where << " " << a.path;
    EXPECT_EQ(a.options(), b.options()) << where << " " << a.path;
    EXPECT_EQ(a.selected(), b.selected()) << where << " " << a.path;
    ASSERT_EQ(a.children.size(), b.children.size()) << where << " " << a.path;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        expect_same(a.children[i], b.children[i], where);
}

// Patch `index` of a render equals the one expected.
inline void expect_same_patch(const RenderPatch& actual, const RenderPatch& expected,
                              const std::string& where, std::size_t index)
{
    EXPECT_EQ(actual.op, expected.op) << where << " patch " << index;
    EXPECT_EQ(actual.path, expected.path) << where << " patch " << index;
    EXPECT_EQ(actual.parent_path, expected.parent_path) << where << " patch " << index;
    EXPECT_EQ(actual.index, expected.index) << where << " patch " << index;
    expect_same(actual.node, expected.node, where);
}

}  // namespace Pelora::Testing
