#pragma once

// The files the checker reads and where things are in them: style files found by the engine's
// rules, an application's asset folders, and line and column positions of texts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "check/declarations.h"

namespace Pelora::Check {

// One style file as the engine reads it, with what it declares.
struct StyleText {
    std::string path;
    std::string text;
    std::string target;  // the layer it is applied under: "Pelora" or the root
    bool parsed = false;
    Declarations declarations;
};

// Where one application's assets are.
struct AppAssets {
    std::string style_dir;
    std::string icon_dir;    // empty without one
    std::string media_root;  // empty without a "media" directory
};

bool dir_exists(const std::filesystem::path& path);
bool is_file(const std::filesystem::path& path);

// An application's asset folder (holding "styles"), its "styles" folder, or a bare style folder.
AppAssets assets_of(const std::string& path);

// The ".lyr" files below `directory` by the engine's rules: recursively, without names starting
// with "_", with the paths the engine prints. Appended to `out`, unsorted.
void scan_style_files(const std::filesystem::path& directory, const std::string& target,
                      std::vector<StyleText>& out);

// The column (from 1) of `needle` on line `line` (from 1) of `text`, or 0 when it is not there.
std::int64_t column_of(const std::string& text, std::int64_t line, std::string_view needle);

// The first text between backquotes in a message.
std::string first_quoted(const std::string& message);

// A layer path split at "/".
std::vector<std::string> split_path(std::string_view path);

}  // namespace Pelora::Check
