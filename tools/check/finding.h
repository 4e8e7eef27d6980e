#pragma once

// One problem the style checker reports, and the two ways it prints them.

#include <cstdint>
#include <string>
#include <vector>

namespace Pelora::Check {

enum class Severity { Error, Warning };

struct Finding {
    std::string file;         // empty when the problem has no place in a file
    std::int64_t line = 0;    // from 1; 0 when unknown
    std::int64_t column = 0;  // from 1; 0 when unknown
    Severity severity = Severity::Warning;
    std::string message;

    bool operator==(const Finding&) const = default;
};

// "file:line:column: error|warning: message", the form compilers use so that editors can jump
// to the place; unknown line and column print as 1.
std::string format_finding(const Finding& finding);

// One JSON array of objects with the fields "file", "line", "column", "severity", "message".
std::string findings_json(const std::vector<Finding>& findings);

// "N errors and M warnings in K files." for the end of the text output.
std::string summary_line(const std::vector<Finding>& findings, std::size_t files);

}  // namespace Pelora::Check
