/*
 * Checks an application's style files together with the runtime's own and returns the findings
 * sorted by place. Each file is first parsed on its own for declarations with line numbers, then
 * everything is loaded into one model that resolves bases and links. The later checks join the
 * two: the model tells what a layer is or inherits, the declarations tell where it was written.
 * Reading must therefore come before loading, and loading before the checks that query the engine.
 * The last check builds the node tree for each pair of theme and root layer and measures text
 * against its background.
 */
#include "check/checker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "check/contrast.h"
#include "check/declarations.h"
#include "check/style_files.h"
#include "check/suggest.h"
#include "layers/lexer.h"
#include "layers/parser.h"
#include "layers/style.h"
#include "layers/theme.h"
#include "model/app.h"
#include "model/reload.h"
#include "model/vocabulary.h"

namespace Pelora::Check {
namespace {

namespace fs = std::filesystem;

// Finds the kind of a layer by walking from it through its bases until a name matches one of the
// built-in kinds. A null layer, or a chain without a match, counts as a Box.
NodeKind kind_of(const Layers::LLayer* layer)
{
    // The depth limit guarantees an end even if the chain of bases were circular.
    for (int depth = 0; layer && depth < 4096; layer = layer->base(), ++depth) {
        // Relies on the enumerators running without gaps from 0 to ComboBox; a kind added after
        // ComboBox would not be recognized here.
        for (int k = 0; k <= static_cast<int>(NodeKind::ComboBox); ++k)
            if (layer->name() == node_kind_layer_name(static_cast<NodeKind>(k)))
                return static_cast<NodeKind>(k);
    }
    return NodeKind::Box;
}

bool starts_with_any(std::string_view text, std::span<const std::string_view> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return text.starts_with(p); });
}

bool is_any(std::string_view text, std::span<const std::string_view> words)
{
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Returns a view into the caller's text, so the result is valid only as long as that text is.
std::string_view trim(std::string_view text)
{
    // The cast matters because std::isspace is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

class Checker {
public:
    explicit Checker(const CheckRequest& asked) : request(asked) {}

    CheckReport run()
    {
        const std::string styles = request.framework_dir + "/styles";
        sources.themes_dir = request.framework_dir + "/themes";
        sources.styles_dir = styles;
        // Without the runtime's styles the later checks would have nothing to compare with, so the
        // run ends with this single finding.
        if (!dir_exists(styles)) {
            add({styles, 0, 0, Severity::Error,
                 "no runtime styles here; name the runtime's assets with --framework"});
            report.findings = std::move(findings);
            return report;
        }
        for (const auto& path : request.paths) {
            AppAssets assets = assets_of(path);
            sources.style_dirs.push_back(assets.style_dir);
            if (!assets.icon_dir.empty())
                icon_dirs.push_back(assets.icon_dir);
            if (!assets.media_root.empty())
                media_roots.push_back(assets.media_root);
        }
        // The runtime's icons come last, after those of all applications; the order does not
        // affect the outcome, since a match in one directory is enough.
        icon_dirs.push_back(request.framework_dir + "/icons");

        read_files();
        load();
        check_attributes();
        check_bases();
        check_contrast();

        // Sorting brings findings for the same place together, and unique then drops equal
        // neighbours. The sort is stable, so different findings for one place keep the order in
        // which the checks made them.
        std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
            return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
        });
        findings.erase(std::unique(findings.begin(), findings.end()), findings.end());
        report.findings = std::move(findings);
        return report;
    }

private:
    void add(Finding finding) { findings.push_back(std::move(finding)); }

    // The needle is the piece of text the warning is about; it is looked up in the given line only
    // to work out the column.
    void warn(const StyleText& file, std::int64_t line, std::string_view needle, std::string message)
    {
        add({file.path, line, column_of(file.text, line, needle), Severity::Warning, std::move(message)});
    }

    // Collects the style files of the runtime and the applications and parses each one separately,
    // which gives the declarations that later findings are located by.
    void read_files()
    {
        scan_style_files(sources.styles_dir + "/widgets", "Pelora", files);
        scan_style_files(sources.styles_dir + "/mounts", "", files);
        for (const auto& dir : sources.style_dirs)
            scan_style_files(dir, "", files);
        for (auto& file : files) {
            Layers::Lexer lexer(file.text);
            Layers::Parser parser(lexer.take_token_list());
            const Layers::FlatFile flat = parser.parse_flat();
            // A file with lexer or parser diagnostics keeps its declarations empty, so the
            // attribute and base checks pass over it instead of adding follow-up warnings.
            file.parsed = lexer.diagnostics.empty() && parser.diagnostics.empty();
            if (file.parsed)
                file.declarations = collect_declarations(flat, file.target);
            // Stores the address of a vector element, so files must not grow or be reordered after
            // this loop. All scanning is finished before it starts.
            by_path[file.path] = &file;
        }
        report.files = files.size();
    }

    // Loads the model the later checks query and turns each reported problem into a finding.
    // Palette problems are warnings, all others errors.
    void load()
    {
        for (auto& problem : load_model(app, sources)) {
            const Severity severity =
                problem.kind == ProblemKind::Palette ? Severity::Warning : Severity::Error;
            Finding finding{problem.file, problem.line, problem.column, severity, problem.message};
            if (problem.kind == ProblemKind::Link) {
                // Link problems are moved to the declaration that holds the link. Others keep
                // their line, and if they lack a column they get one from the first quoted name,
                // provided the file was scanned.
                locate_link(finding);
            } else if (auto it = by_path.find(problem.file); it != by_path.end() && finding.column == 0) {
                finding.column = column_of(it->second->text, problem.line, first_quoted(problem.message));
            }
            add(std::move(finding));
        }
        std::error_code error;
        // A missing or unreadable themes directory sets the error code and ends the loop without
        // an exception, so it adds nothing to the count.
        for (fs::directory_iterator it(sources.themes_dir, error), end; !error && it != end;
             it.increment(error))
            report.files += it->path().extension() == ".json";
    }

    // A link report names the link and the attribute; its place is the declaration of that link.
    void locate_link(Finding& finding)
    {
        const std::string link = first_quoted(finding.message);
        // Finds the third backtick, the one that opens the second quoted name; the first pair
        // encloses the link.
        const std::size_t second =
            finding.message.find('`', finding.message.find('`', finding.message.find('`') + 1) + 1);
        std::string attribute;
        if (second != std::string::npos)
            attribute = first_quoted(finding.message.substr(second));
        const StyleText* best_file = nullptr;
        const AttributeDeclaration* best = nullptr;
        for (const auto& file : files) {
            for (const auto& decl : file.declarations.attributes) {
                bool links = std::any_of(decl.values.begin(), decl.values.end(),
                                         [&](const DeclaredValue& v) { return v.link == link; });
                if (!links)
                    continue;
                const bool exact =
                    (decl.layer.empty() ? decl.name : decl.layer + "/" + decl.name) == attribute;
                // The first declaration with this link serves as a fallback until one also matches
                // the attribute. The break below leaves only the current file's loop, so an exact
                // match in a later file replaces an earlier one.
                if (!best || exact) {
                    best = &decl;
                    best_file = &file;
                }
                if (exact)
                    break;
            }
        }
        // If no declaration holds the link, for example because its file did not parse, the
        // finding keeps the place it came with.
        if (best) {
            finding.file = best_file->path;
            finding.line = best->line;
            finding.column = column_of(best_file->text, best->line, link);
        }
    }

    // Accepts a name if it is a style attribute, if some link ends in it, or if it is a palette
    // role declared in a theme layer. Anything else is reported.
    void check_attributes()
    {
        const auto style_names = Layers::style_attribute_names();
        std::set<std::string_view> known(style_names.begin(), style_names.end());
        std::vector<std::string_view> suggestions(style_names.begin(), style_names.end());
        std::set<std::string, std::less<>> roles;
        for (const auto& [role, value] : Layers::default_palette())
            roles.insert(role);
        // An attribute that some link reads is read, whatever its name.
        std::set<std::string, std::less<>> linked;
        for (const auto& file : files)
            for (const auto& decl : file.declarations.attributes)
                for (const auto& value : decl.values)
                    if (value.link) {
                        // Only the last piece of the link's path is kept, so a link to "A/B/Size"
                        // makes "Size" acceptable in every layer, not just in "A/B".
                        const auto pieces = split_path(*value.link);
                        linked.insert(pieces.back());
                    }

        for (const auto& file : files) {
            for (const auto& decl : file.declarations.attributes) {
                const bool in_theme = split_path(decl.layer).back() == Vocabulary::theme_layer;
                if (!known.count(decl.name) && !linked.count(decl.name) &&
                    !(in_theme && roles.count(decl.name))) {
                    // Role names are offered as suggestions only inside a theme layer, because
                    // elsewhere they would be reported as well.
                    std::vector<std::string_view> candidates = suggestions;
                    if (in_theme)
                        candidates.insert(candidates.end(), roles.begin(), roles.end());
                    // Takes the part after the last dot for the column. Without a dot rfind gives
                    // npos, and npos + 1 wraps to 0, so the whole name is used.
                    const std::string last = decl.name.substr(decl.name.rfind('.') + 1);
                    warn(file, decl.line, last,
                         "unknown attribute `" + decl.name + "`" +
                             did_you_mean(nearest_name(decl.name, candidates)) +
                             (nearest_name(decl.name, candidates).empty()
                                  ? ": no part of the runtime reads it"
                                  : ""));
                    // The values of an unknown attribute are not checked, so one misspelt name
                    // gives one warning.
                    continue;
                }
                check_values(file, decl);
            }
        }
    }

    void check_values(const StyleText& file, const AttributeDeclaration& decl)
    {
        for (const auto& value : decl.values) {
            // Only values with literal text can be compared with the vocabulary.
            if (!value.text)
                continue;
            const std::string& text = *value.text;
            for (const auto& set : Vocabulary::keyword_attributes()) {
                if (decl.name != set.attribute || is_any(text, set.keywords))
                    continue;
                std::vector<std::string_view> words(set.keywords.begin(), set.keywords.end());
                warn(file, decl.line, "\"" + text + "\"",
                     "unknown " + std::string(set.attribute) + " value `" + text + "`" +
                         did_you_mean(nearest_name(text, words)));
            }
            // An empty Intent is accepted. Otherwise the text must be a known word or begin with a
            // known prefix; what follows the prefix is not examined.
            if (decl.name == "Intent" && !text.empty() && !is_any(text, Vocabulary::intents()) &&
                !starts_with_any(text, Vocabulary::intent_prefixes())) {
                std::vector<std::string_view> words(Vocabulary::intents().begin(),
                                                    Vocabulary::intents().end());
                warn(file, decl.line, "\"" + text + "\"",
                     "unknown intent `" + text + "`" + did_you_mean(nearest_name(text, words)));
            }
            if (decl.name == "Bind")
                check_bind(file, decl, text);
            if (decl.name == "Source")
                check_source(file, decl, text);
        }
    }

    // Splits the value at semicolons and checks each trimmed entry by itself. For "a; b" the first
    // round checks "a" and leaves " b"; the second finds no semicolon, takes the rest and stops.
    // Empty entries, as in "a;;b", are ignored.
    void check_bind(const StyleText& file, const AttributeDeclaration& decl, const std::string& bind)
    {
        std::vector<std::string_view> words(Vocabulary::binds().begin(), Vocabulary::binds().end());
        words.insert(words.end(), Vocabulary::bind_prefixes().begin(), Vocabulary::bind_prefixes().end());
        std::string_view rest = bind;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view entry = trim(rest.substr(0, end));
            if (!entry.empty() && !is_any(entry, Vocabulary::binds()) &&
                !starts_with_any(entry, Vocabulary::bind_prefixes())) {
                // Suggestions are sought for the part up to and including the colon, "x:" for
                // "x:y", so that a freely chosen argument does not spoil the match with the known
                // prefixes.
                const std::string_view head = entry.substr(
                    0, entry.find(':') == std::string_view::npos ? entry.size() : entry.find(':') + 1);
                warn(file, decl.line, entry,
                     "unknown bind entry `" + std::string(entry) + "`" +
                         did_you_mean(nearest_name(head, words)));
            }
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
    }

    void check_source(const StyleText& file, const AttributeDeclaration& decl, const std::string& source)
    {
        if (source.empty())
            return;
        // The kind comes from the loaded model, since a declaration may inherit it through several
        // bases.
        const NodeKind kind = kind_of(app.engine.find_layer(decl.layer));
        if (kind == NodeKind::Icon) {
            // The source is a name without its extension, and one directory that has the file is
            // enough.
            for (const auto& dir : icon_dirs)
                if (is_file(dir + "/" + source + ".svg"))
                    return;
            warn(file, decl.line, "\"" + source + "\"",
                 "icon `" + source + "` has no file " + source + ".svg in the icon directories");
            return;
        }
        if (kind != NodeKind::Image && kind != NodeKind::Video)
            return;
        // Web addresses are accepted as they are; no request is made to see whether they exist.
        if (source.starts_with("http://") || source.starts_with("https://"))
            return;
        const char* what = kind == NodeKind::Image ? "image" : "video";
        // An absolute path is tested as written and never looked for under the media roots.
        if (fs::path(source).is_absolute()) {
            if (!is_file(source))
                warn(file, decl.line, source, std::string(what) + " source `" + source + "` does not exist");
            return;
        }
        for (const auto& root : media_roots)
            if (is_file(root + "/" + source))
                return;
        warn(file, decl.line, source,
             std::string(what) + " source `" + source + "` does not exist under the media roots" +
                 (media_roots.empty() ? " (the application has no \"media\" directory)" : ""));
    }

    // Reports declared bases that the loaded model did not resolve: a declaration names a base,
    // yet the engine's layer has none.
    void check_bases()
    {
        // Candidates: what a `<<` may name from anywhere, and from inside the runtime's namespace.
        std::vector<std::string> names;
        for (const Layers::LLayer* top : app.engine.root().child_layers()) {
            names.push_back(top->name());
            if (top->name() == "Pelora")
                for (const Layers::LLayer* widget : top->child_layers())
                    names.push_back("Pelora/" + widget->name());
        }
        // These are views into the strings in names, so they are made only once that list is
        // complete; a later push_back could leave them dangling.
        const std::vector<std::string_view> candidates(names.begin(), names.end());
        for (const auto& file : files) {
            for (const auto& decl : file.declarations.layers) {
                if (!decl.base || decl.base->empty())
                    continue;
                const Layers::LLayer* layer = app.engine.find_layer(decl.path);
                if (!layer || layer->base())
                    continue;
                // Looks inside the layer's own top-level layer first and then from the root. If a
                // layer of that name exists although the base stayed unset, the message says why
                // it is not used instead of suggesting another name.
                const bool exists =
                    layer->top_level()->find_layer(*decl.base) || app.engine.find_layer(*decl.base);
                warn(file, decl.line, split_path(*decl.base).back(),
                     exists
                         ? "base `" + *decl.base + "` is not used: it is this layer or one of its ancestors"
                         : "unknown base `" + *decl.base + "`: no layer of that name" +
                               did_you_mean(nearest_name(*decl.base, candidates)));
            }
        }
    }

    // The declaration of a layer path, or of its nearest declared ancestor.
    std::pair<const StyleText*, std::int64_t> declaration_of(std::string path) const
    {
        while (!path.empty()) {
            for (const auto& file : files)
                for (const auto& decl : file.declarations.layers)
                    if (decl.path == path)
                        return {&file, decl.line};
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
        return {nullptr, 0};
    }

    // Builds the tree once for each theme and root and collects the results by node path. This
    // changes the model's theme and root, so a check that depends on them cannot simply be placed
    // after it.
    void check_contrast()
    {
        // Every application layer at the top is a possible root; the runtime's own are parts.
        std::vector<std::string> roots;
        for (const Layers::LLayer* top : app.engine.root().child_layers())
            if (top->name() != "Pelora" && top->name() != Vocabulary::theme_layer)
                roots.push_back(top->name());
        app.add_state("Desktop");
        for (const auto& [name, theme] : app.themes) {
            app.apply_theme(theme);
            for (const auto& root : roots) {
                app.root = root;
                // The theme and the root must both be set before this call, because the colours
                // compared are those in the styles of the built nodes.
                const RenderNode tree = app.build_tree();
                walk_contrast(tree, std::nullopt, name);
            }
        }
        // One finding per node, naming every theme in which it is hard to read.
        for (const auto& [path, issue] : contrast_issues) {
            auto [file, line] = declaration_of(path);
            std::string themes;
            for (const auto& [theme, ratio] : issue.themes) {
                char figure[16];
                // Only ratios below 4.5 are recorded, so the formatted figure, such as "3.27",
                // fits the buffer easily.
                std::snprintf(figure, sizeof figure, "%.2f", ratio);
                themes += (themes.empty() ? "" : ", ") + std::string(figure) + ":1 in `" + theme + "`";
            }
            const std::string name = split_path(path).back();
            add({file ? file->path : std::string(), line, file ? column_of(file->text, line, name) : 0,
                 Severity::Warning,
                 "text `" + issue.text + "` of `" + path +
                     "` has less than 4.5:1 contrast against its background (" + themes + ")"});
        }
    }

    // Carries the background colour down the tree. No value means that it is not known as a single
    // colour, and text on it is not judged.
    void walk_contrast(const RenderNode& node, std::optional<Rgba> below, const std::string& theme)
    {
        std::optional<Rgba> background = below;
        if (node.style->fill_gradient) {
            // A gradient has no single colour to measure against, so this node and its descendants
            // are skipped until one of them has an opaque fill.
            background.reset();
        } else if (auto fill = parse_color(node.style->fill)) {
            // An opaque fill replaces the background, a partly transparent one is blended over
            // what lies below, and a fully transparent one changes nothing. Blending over an
            // unknown background stays unknown.
            if (fill->a >= 1)
                background = fill;
            else if (fill->a > 0)
                background = below ? std::optional<Rgba>(over(*fill, *below)) : std::nullopt;
        }
        const bool shows_text = node.kind == NodeKind::Text || node.kind == NodeKind::Button ||
                                node.kind == NodeKind::Link || node.kind == NodeKind::CheckBox;
        if (shows_text && !node.text.empty() && background && node.style->opacity > 0) {
            if (auto color = parse_color(node.style->text_color)) {
                // Transparent text is blended with the background first, because its visible
                // colour is the mixture; the ratio would otherwise be too favourable.
                const double ratio = contrast_ratio(over(*color, *background), *background);
                if (ratio < 4.5) {
                    // Keyed by path, so the same node under another theme adds an entry to the
                    // existing issue. The text shown is that of the last theme that failed.
                    auto& issue = contrast_issues[node.path];
                    issue.text = node.text;
                    issue.themes.emplace_back(theme, ratio);
                }
            }
        }
        for (const auto& child : node.children)
            walk_contrast(child, background, theme);
    }

    // Held by reference, so the request must outlive the checker; check() uses the checker only
    // within a single expression.
    const CheckRequest& request;
    StyleSources sources;
    std::vector<std::string> icon_dirs;
    std::vector<std::string> media_roots;
    std::vector<StyleText> files;
    // Points into files and is used to find the text of a file that a load problem names.
    std::map<std::string, StyleText*> by_path;
    PApp app;
    struct ContrastIssue {
        std::string text;
        std::vector<std::pair<std::string, double>> themes;
    };
    std::map<std::string, ContrastIssue> contrast_issues;
    std::vector<Finding> findings;
    CheckReport report;
};

}  // namespace

CheckReport check(const CheckRequest& request)
{
    return Checker(request).run();
}

std::string framework_beside_program()
{
    std::error_code error;
    // On Linux this link leads to the running executable, so the result does not depend on the
    // directory the program was started from.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Where the link cannot be read, the fallback is relative and so resolved against the current
    // directory.
    if (error)
        return "assets/pelora";
    // For a program at /opt/x/tool this gives /opt/x/assets/pelora; whether the directory exists
    // is not checked here.
    return (program.parent_path() / "assets" / "pelora").string();
}

}  // namespace Pelora::Check
