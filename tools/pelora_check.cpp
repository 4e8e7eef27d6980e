// pelora-check: reports the problems of an application's style and theme files, for editors and
// continuous integration. Exit status 1 when there is an error (with --werror, also a warning).

#include <cstdio>
#include <cstring>
#include <string>

#include "check/checker.h"

namespace {

const char usage[] =
    "usage: pelora-check [--framework DIR] [--json] [--werror] [PATH...]\n"
    "  PATH       an application's asset directory (holding \"styles\") or a style directory\n"
    "  --framework DIR  the runtime's assets (default: assets/pelora beside this program)\n"
    "  --json     print the findings as one JSON array\n"
    "  --werror   warnings fail the check too\n";

}  // namespace

// Exit status 2 means a bad command line, which keeps it distinct from 1, a check that ran and
// failed.
int main(int argc, char** argv)
{
    Pelora::Check::CheckRequest request;
    bool json = false;
    bool werror = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--json") {
            json = true;
        } else if (argument == "--werror") {
            werror = true;
        } else if (argument == "--framework" && i + 1 < argc) {
            // Takes the next argument as the directory even if it starts with a dash. With nothing
            // after it, --framework falls through to the unknown option branch.
            request.framework_dir = argv[++i];
        } else if (argument.starts_with("--framework=")) {
            request.framework_dir = argument.substr(std::strlen("--framework="));
        } else if (argument == "--help" || argument == "-h") {
            // Arguments are handled left to right, so help wins over whatever follows it, but an
            // unknown option before it has already ended the run.
            std::fputs(usage, stdout);
            return 0;
        } else if (argument.starts_with("-")) {
            std::fprintf(stderr, "pelora-check: unknown option %s\n%s", argument.c_str(), usage);
            return 2;
        } else {
            // Paths may be mixed with options and keep their order; one starting with a dash needs
            // a prefix such as ./ to get here.
            request.paths.push_back(argument);
        }
    }
    // Also covers an explicit but empty "--framework=", which therefore means the default.
    if (request.framework_dir.empty())
        request.framework_dir = Pelora::Check::framework_beside_program();

    const Pelora::Check::CheckReport report = Pelora::Check::check(request);
    // With --werror a finding of whatever severity fails the run; otherwise only an Error does. No
    // findings leaves this false.
    bool failed = false;
    for (const auto& finding : report.findings)
        failed = failed || finding.severity == Pelora::Check::Severity::Error || werror;
    if (json) {
        std::puts(Pelora::Check::findings_json(report.findings).c_str());
        // Standard output stays one JSON document; the summary goes beside it.
        std::fprintf(stderr, "%s\n", Pelora::Check::summary_line(report.findings, report.files).c_str());
    } else {
        for (const auto& finding : report.findings)
            std::puts(Pelora::Check::format_finding(finding).c_str());
        std::puts(Pelora::Check::summary_line(report.findings, report.files).c_str());
    }
    // Depends on the findings alone, so both output formats give the same status.
    return failed ? 1 : 0;
}
