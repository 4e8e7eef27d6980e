/*
 * Finds style files on disk, loads their text and locates things in it. assets_of() turns a given
 * path into asset folders, scan_style_files() walks a folder and appends an entry for each
 * accepted file, and the text helpers work out columns, quoted names and path pieces.
 */
#include "check/style_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Pelora::Check {

namespace fs = std::filesystem;

bool dir_exists(const fs::path& path)
{
    // With an error code the query does not throw, and a missing path simply answers false.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_file(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

AppAssets assets_of(const std::string& path)
{
    fs::path app = path;
    // A path that is itself the "styles" folder moves up to its parent, so that icons and media
    // beside it are found.
    if (!dir_exists(app / "styles") && app.filename() == "styles")
        app = app.parent_path();
    AppAssets assets;
    if (!dir_exists(app / "styles")) {
        // A bare style folder keeps the path as given, with no icon or media folder.
        assets.style_dir = path;
        return assets;
    }
    assets.style_dir = (app / "styles").string();
    if (dir_exists(app / "icons"))
        assets.icon_dir = (app / "icons").string();
    // As the deployed program does: the application's asset root is the media root.
    if (dir_exists(app / "media"))
        assets.media_root = app.string();
    return assets;
}

namespace {

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty text as an empty file.
    return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
              : std::string();
}

void scan(const fs::path& directory, const std::string& target, std::vector<StyleText>& out, int depth)
{
    // Deep enough for any real tree; a loop of symbolic links ends here.
    if (depth > 64)
        return;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // Each entry has its own code, so one whose type cannot be read is passed over, while
        // `error` ends the loop.
        std::error_code kind;
        if (it->is_directory(kind)) {
            scan(it->path(), target, out, depth + 1);
        } else if (it->is_regular_file(kind)) {
            const std::string name = it->path().filename().string();
            // The underscore test covers files; directories are entered whatever their name.
            if (!name.empty() && name[0] != '_' && it->path().extension().string() == ".lyr")
                out.push_back(
                    StyleText{it->path().string(), read_text(it->path().string()), target, false, {}});
        }
    }
}

}  // namespace

void scan_style_files(const fs::path& directory, const std::string& target, std::vector<StyleText>& out)
{
    scan(directory, target, out, 0);
}

namespace {

std::string line_text(const std::string& text, std::int64_t line)
{
    std::size_t start = 0;
    for (std::int64_t i = 1; i < line && start != std::string::npos; ++i) {
        start = text.find('\n', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos || start > text.size())
        return {};
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// The column (from 1) of `needle` on the line, or 0 when it is not there.
std::int64_t column_of(const std::string& text, std::int64_t line, std::string_view needle)
{
    if (needle.empty() || line <= 0)
        return 0;
    // Counts bytes and takes the first match: "cd" in "ab cd" is found at 3, so the column is 4.
    const std::string content = line_text(text, line);
    const std::size_t at = content.find(needle);
    return at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

// The first text between backquotes in a message.
std::string first_quoted(const std::string& message)
{
    const std::size_t open = message.find('`');
    if (open == std::string::npos)
        return {};
    const std::size_t close = message.find('`', open + 1);
    return close == std::string::npos ? std::string() : message.substr(open + 1, close - open - 1);
}

std::vector<std::string> split_path(std::string_view path)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The test includes the end, so an empty path gives one empty piece and "a/" gives "a" and an
    // empty one.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        pieces.emplace_back(
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return pieces;
}

}  // namespace Pelora::Check
