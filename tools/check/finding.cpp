/*
 * Renders findings as compiler-style text, as a JSON array and as a closing summary. The text and
 * JSON forms share the severity words, and both put 1 in place of a line or column that is not
 * positive.
 */
#include "check/finding.h"

#include <nlohmann/json.hpp>

namespace Pelora::Check {
namespace {

const char* severity_text(Severity severity)
{
    return severity == Severity::Error ? "error" : "warning";
}

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string format_finding(const Finding& finding)
{
    std::string text;
    if (!finding.file.empty()) {
        text += finding.file;
        text += ':' + std::to_string(finding.line > 0 ? finding.line : 1);
        text += ':' + std::to_string(finding.column > 0 ? finding.column : 1);
        text += ": ";
    }
    text += severity_text(finding.severity);
    text += ": ";
    text += finding.message;
    return text;
}

std::string findings_json(const std::vector<Finding>& findings)
{
    // The ordered type keeps the fields in the order written here, where plain json would sort
    // them by key.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& finding : findings) {
        array.push_back({{"file", finding.file},
                         {"line", finding.line > 0 ? finding.line : 1},
                         {"column", finding.column > 0 ? finding.column : 1},
                         {"severity", severity_text(finding.severity)},
                         {"message", finding.message}});
    }
    // Replacement of invalid UTF-8 keeps one odd byte in a file name from losing the whole report.
    return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string summary_line(const std::vector<Finding>& findings, std::size_t files)
{
    std::size_t errors = 0;
    // The comparison adds 1 for an error and 0 otherwise; the rest of the list then counts as
    // warnings.
    for (const auto& finding : findings)
        errors += finding.severity == Severity::Error;
    return counted(errors, "error", "errors") + " and " +
           counted(findings.size() - errors, "warning", "warnings") + " in " +
           counted(files, "file", "files") + ".";
}

}  // namespace Pelora::Check
