// The process runner with real child programs (tests/services/helpers).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "model/app.h"
#include "services/process.h"
#include "support/qt_print.h"
#include "wait.h"

namespace Pelora {
namespace {

const std::string bin_dir = PELORA_TEST_BIN_DIR;
const std::string child = bin_dir + "/pelora_child";

// One run's reports, in the order they arrived.
struct ChildReport {
    std::vector<std::string> lines;
    std::vector<int> exits;
    std::vector<std::string> events;  // "line", "exit" and "render"
};

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_qt_process(app);
        app.set_render_hook([this] { run.events.push_back("render"); });
    }

    // Starts the program and runs the event loop until its exit was reported.
    void execute(const std::vector<std::string>& args)
    {
        app.process_hook(
            args,
            [this](const std::string& line) {
                run.lines.push_back(line);
                run.events.push_back("line");
            },
            [this](int code) {
                run.exits.push_back(code);
                run.events.push_back("exit");
            });
        ASSERT_TRUE(wait_until([this] { return !run.exits.empty(); }));
        // Let anything that would wrongly follow the exit report arrive as well.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PApp app;
    ChildReport run;
};

TEST_F(ProcessTest, CarriageReturnsAreDroppedAndOneRenderFollowsEachBatch)
{
    execute({child, "crlf"});
    EXPECT_EQ(run.lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(run.exits, std::vector<int>{0});
    // Renders come only after lines or the exit, never twice in a row, and the exit is last.
    ASSERT_GE(run.events.size(), 4u);
    EXPECT_EQ(run.events.front(), "line");
    for (std::size_t i = 1; i < run.events.size(); ++i)
        EXPECT_FALSE(run.events[i] == "render" && run.events[i - 1] == "render") << i;
    EXPECT_EQ(run.events[run.events.size() - 2], "exit");
    EXPECT_EQ(run.events.back(), "render");
    EXPECT_GE(std::count(run.events.begin(), run.events.end() - 2, "render"), 1);
}

TEST_F(ProcessTest, LastLineWithoutLineFeedComesBeforeTheExitCode)
{
    execute({child, "noeol"});
    EXPECT_EQ(run.lines, std::vector<std::string>{"x"});
    EXPECT_EQ(run.exits, std::vector<int>{3});
    EXPECT_EQ(run.events, (std::vector<std::string>{"line", "exit", "render"}));
}

TEST_F(ProcessTest, OutputShapes)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
        int exit;
    };
    const Case cases[] = {
        {{child, "empty-lines"}, {"", "", "z"}, 0}, {{child, "merged"}, {"out1", "err1", "out2"}, 0},
        {{child, "bytes"}, {"\xff\xfe\x80ok"}, 0},  {{child, "exit", "42"}, {}, 42},
        {{child, "crash"}, {"before crash"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        run = ChildReport{};
        execute(c.args);
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.exits, std::vector<int>{c.exit});
    }
}

// Arguments reach the program byte for byte; nothing in them is read as shell syntax.
TEST_F(ProcessTest, ArgumentsArePassedUnchanged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string marker = dir.filePath("marker").toStdString();
    const std::vector<std::string> args = {"a b",
                                           "$(touch " + marker + ")",
                                           "`touch " + marker + "`",
                                           "; touch " + marker,
                                           "| cat",
                                           "'single'",
                                           "\"double\"",
                                           "*",
                                           "",
                                           "\xc3\xbcn\xc3\xaf"
                                           "c\xc3\xb8"
                                           "de",
                                           "back\\slash",
                                           "$HOME",
                                           "--flag=1"};
    std::vector<std::string> command = {child, "args"};
    command.insert(command.end(), args.begin(), args.end());
    execute(command);
    ASSERT_EQ(run.lines.size(), args.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(run.lines[i], "[" + args[i] + "]");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
}

TEST_F(ProcessTest, ShellCommandAsProgramNameDoesNotStart)
{
    QTemporaryDir dir;
    const std::string marker = dir.filePath("marker").toStdString();
    execute({"touch " + marker + "; echo started"});
    EXPECT_EQ(run.exits, std::vector<int>{-1});
    EXPECT_TRUE(run.lines.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
}

TEST_F(ProcessTest, StartFailuresReportMinusOneOnce)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"pelora-no-such-program-anywhere"}, {bin_dir + "/no-such-file"}, {bin_dir}, {""}}) {
        SCOPED_TRACE(args[0]);
        run = ChildReport{};
        execute(args);
        EXPECT_EQ(run.exits, std::vector<int>{-1});
        EXPECT_TRUE(run.lines.empty());
    }
}

TEST_F(ProcessTest, EmptyArgumentListExitsAtOnce)
{
    app.process_hook({}, nullptr, [this](int code) { run.exits.push_back(code); });
    EXPECT_EQ(run.exits, std::vector<int>{-1});
}

TEST_F(ProcessTest, EmptyCallbacksAreAllowed)
{
    app.process_hook({child, "crlf"}, nullptr, nullptr);
    ASSERT_TRUE(wait_until([this] { return !run.events.empty(); }));
    ASSERT_TRUE(wait_until([] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }));
}

// Output without line feeds is cut into 1 MB lines as it arrives, so it cannot grow a buffer
// without bound; nothing is lost and a shorter rest comes last.
TEST_F(ProcessTest, OutputWithoutLineFeedArrivesInMegabyteLines)
{
    const std::size_t megabyte = 1u << 20;
    execute({child, "big", std::to_string(8 * megabyte + 5)});
    ASSERT_EQ(run.lines.size(), 9u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(run.lines[i].size(), megabyte) << i;
    EXPECT_EQ(run.lines[8], "xxxxx");
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(run.exits, std::vector<int>{0});
}

// A line feed just beyond the cap still ends the short remainder as its own line.
TEST_F(ProcessTest, LineFeedAfterTheCapEndsTheRemainder)
{
    const std::size_t megabyte = 1u << 20;
    execute({child, "long-line", std::to_string(megabyte + 3)});
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0].size(), megabyte);
    EXPECT_EQ(run.lines[1], "yyy");
    EXPECT_EQ(run.lines[2], "tail");
}

TEST_F(ProcessTest, SeveralProcessesKeepTheirOwnOutput)
{
    std::vector<std::string> first, second;
    int exits = 0;
    app.process_hook(
        {child, "args", "one", "two"}, [&](const std::string& l) { first.push_back(l); },
        [&](int) { ++exits; });
    app.process_hook(
        {child, "crlf"}, [&](const std::string& l) { second.push_back(l); }, [&](int) { ++exits; });
    ASSERT_TRUE(wait_until([&] { return exits == 2; }));
    EXPECT_EQ(first, (std::vector<std::string>{"[one]", "[two]"}));
    EXPECT_EQ(second, (std::vector<std::string>{"a", "b"}));
}

// The remaining cases need an application whose directory holds programs named like system
// ones: the process host built beside the helpers.
struct HostRun {
    QStringList lines;
    QString errors;  // the host's standard error
    int exit_code = -2;
};

HostRun run_host(const QStringList& arguments, const QString& working_dir = QString())
{
    QProcess host;
    if (!working_dir.isEmpty())
        host.setWorkingDirectory(working_dir);
    host.start(QString::fromStdString(bin_dir + "/process_host"), arguments);
    HostRun result;
    if (!host.waitForFinished(60000))
        return result;
    result.exit_code = host.exitCode();
    result.lines = QString::fromUtf8(host.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    result.errors = QString::fromUtf8(host.readAllStandardError());
    return result;
}

TEST(ProcessResolution, ProgramBesideTheApplicationWins)
{
    const HostRun plain = run_host({"true"});
    EXPECT_EQ(plain.lines, (QStringList{"line:beside the application", "exit:7", "done"}));

    // No "false" beside the application, but "false.exe" is: that one runs, not /usr/bin/false.
    const HostRun exe = run_host({"false"});
    EXPECT_EQ(exe.lines, (QStringList{"line:beside the application", "exit:9", "done"}));

    // Not beside the application: found on the search path.
    const HostRun system = run_host({"sh", "-c", "exit 5"});
    EXPECT_EQ(system.lines, (QStringList{"exit:5", "done"}));
}

TEST(ProcessResolution, PathsWithSlashOrBackslashAreUsedUnchanged)
{
    const HostRun absolute = run_host({QString::fromStdString(child), "exit", "4"});
    EXPECT_EQ(absolute.lines, (QStringList{"exit:4", "done"}));

    // A name with a backslash is not looked up beside the application, even though a program of
    // exactly that name (and one with ".exe") is there.
    // Named per test process, so that parallel runs of the suite do not share the files.
    const QString odd_name = QStringLiteral("pelora\\child-%1").arg(QCoreApplication::applicationPid());
    const QString beside = QString::fromStdString(bin_dir) + u'/' + odd_name;
    QFile::remove(beside);
    QFile::remove(beside + ".exe");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(child), beside));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(child), beside + ".exe"));
    QTemporaryDir elsewhere;
    const HostRun backslash = run_host({odd_name, "exit", "6"}, elsewhere.path());
    QFile::remove(beside);
    QFile::remove(beside + ".exe");
    EXPECT_EQ(backslash.lines, (QStringList{"exit:-1", "done"}));
}

TEST(ProcessQuit, ApplicationQuitKillsTheChildWithoutExitReport)
{
    const HostRun quit = run_host({"--quit-on-line", QString::fromStdString(child), "sleep"});
    ASSERT_EQ(quit.lines.size(), 2) << quit.lines.join(" | ").toStdString();
    EXPECT_TRUE(quit.lines[0].startsWith("line:"));
    EXPECT_EQ(quit.lines[1], "done");
    EXPECT_EQ(quit.exit_code, 0);
    EXPECT_EQ(quit.errors, "") << "quitting must end the child quietly";
    bool ok = false;
    const pid_t pid = quit.lines[0].mid(5).toInt(&ok);
    ASSERT_TRUE(ok && pid > 0);
    EXPECT_EQ(::kill(pid, 0), -1) << "child " << pid << " still exists";
}

}  // namespace
}  // namespace Pelora
