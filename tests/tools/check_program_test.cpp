// pelora-check as editors and scripts run it: output forms and exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

// Exit codes are never negative, so -1 marks a run that did not start or did not exit normally.
struct CheckRun {
    int status = -1;
    std::string out;
};

// The command goes through the shell, so callers put their own paths in single quotes and no path
// may contain one. Standard error is dropped, which keeps the captured text to the report itself
// and lets the JSON test parse it whole.
CheckRun run_check(const std::string& arguments)
{
    const std::string command = std::string("'") + PELORA_CHECK_EXE +
                                "' --framework '" PELORA_SOURCE_DIR "/assets/pelora' " + arguments +
                                " 2>/dev/null";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // Reads to the end before pclose, so the program can write more than a pipe holds without
    // blocking or losing its reader.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int raw = ::pclose(pipe);
    // pclose returns a wait status and not the exit code, so it has to be decoded before the
    // comparison with 0, 1 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

const std::string fixtures = PELORA_FIXTURES "/tools";

TEST(CheckProgram, ExitStatusFollowsErrorsAndWerror)
{
    struct Case {
        std::string arguments;
        int status;
    };
    // 1 means that errors were found, 2 that the command line itself was not understood.
    const Case cases[] = {
        {"'" + fixtures + "/clean'", 0},
        {"--werror '" + fixtures + "/clean'", 0},
        {"'" + fixtures + "/faults'", 1},
        {"--bogus", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run_check(c.arguments).status, c.status) << c.arguments;
}

TEST(CheckProgram, WarningsFailOnlyWithWerror)
{
    // An application whose only problem is a warning.
    const CheckRun plain = run_check("'" + fixtures + "/clean' '" + fixtures + "/warning_only'");
    // The paths are the same as in the plain run, so only the flag can account for the different
    // status.
    const CheckRun strict = run_check("--werror '" + fixtures + "/clean' '" + fixtures + "/warning_only'");
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_EQ(strict.status, 1) << strict.out;
    EXPECT_NE(plain.out.find(": warning: unknown attribute `Fil`; did you mean `Fill`?"), std::string::npos)
        << plain.out;
}

TEST(CheckProgram, TextOutputEndsWithASummary)
{
    const CheckRun run = run_check("'" + fixtures + "/faults'");
    EXPECT_NE(run.out.find(fixtures + "/faults/styles/syntax.lyr:2:11: error: Found single `<`"),
              std::string::npos)
        << run.out;
    // The leading newline makes sure the summary has a line of its own. The file count includes
    // the runtime's style files, so adding one there changes 27 as well.
    EXPECT_NE(run.out.find("\n3 errors and 12 warnings in 27 files.\n"), std::string::npos) << run.out;
}

TEST(CheckProgram, FindsTheRuntimeAssetsBesideItself)
{
    // No --framework is passed here, so the program has to find its assets from its own location.
    // For /b/pelora-check that place is /b/assets/pelora.
    const std::string beside = std::string(PELORA_CHECK_EXE);
    const std::string framework = beside.substr(0, beside.rfind('/')) + "/assets/pelora";
    if (::access(framework.c_str(), F_OK) != 0)
        GTEST_SKIP() << "this build has no assets beside its programs";
    // Standard error is kept this time, so a failure shows what the program complained about.
    const std::string command = "'" + beside + "' --werror '" + fixtures + "/clean' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int raw = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    EXPECT_NE(out.find("0 errors and 0 warnings"), std::string::npos) << out;
}

TEST(CheckProgram, JsonIsOneArrayWithTheSameFields)
{
    const CheckRun run = run_check("--json '" + fixtures + "/faults'");
    EXPECT_EQ(run.status, 1);
    // The false turns off exceptions: output that is not JSON gives a discarded value, which fails
    // the array check and prints the text.
    const auto document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(document.is_array()) << run.out;
    ASSERT_EQ(document.size(), 15u);
    const auto& first = document[0];
    EXPECT_EQ(first["file"], fixtures + "/faults/styles/attributes.lyr");
    EXPECT_EQ(first["line"], 3);
    EXPECT_EQ(first["column"], 5);
    EXPECT_EQ(first["severity"], "warning");
    EXPECT_EQ(first["message"], "unknown attribute `Fil`; did you mean `Fill`?");
    // 3 errors among 15 findings leave the 12 warnings that the text summary reports for the same
    // tree.
    std::size_t errors = 0;
    for (const auto& finding : document)
        errors += finding["severity"] == "error";
    EXPECT_EQ(errors, 3u);
}

}  // namespace
