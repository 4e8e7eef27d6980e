// Starts the built program the way a user or a script does and checks what comes out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/qt_print.h"

namespace {

struct ProgramRun {
    int exit_code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString err;
};

ProgramRun run_program(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exit_code = process.exitCode();
    run.status = process.exitStatus();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QProcessEnvironment program_env(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());  // keeps the user's own settings out of the run
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QDir(home.path()).mkpath("runtime");
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.remove("PELORA_THEME");
    env.remove("PELORA_UPDATE_URL");
    return env;
}

TEST(Program, TakesScreenshotAndQuitsCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = program_env(home);
    const QString shot = home.filePath("first.png");
    env.insert("PELORA_SHOT", shot);
    env.insert("PELORA_WIDTH", "640");
    env.insert("PELORA_HEIGHT", "480");

    const ProgramRun run = run_program(PELORA_EXE, env);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST(Program, WithoutAnyThemeReportsFailureAndExitsWithOne)
{
    // A deployed layout beside a copy of the executable, with styles but no themes.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir root(home.path());
    ASSERT_TRUE(root.mkpath("bin/assets/pelora/styles"));
    ASSERT_TRUE(root.mkpath("bin/assets/pelora/themes"));
    ASSERT_TRUE(root.mkpath("bin/assets/app/styles"));
    const QString copy = root.filePath("bin/pelora");
    ASSERT_TRUE(QFile::copy(PELORA_EXE, copy));

    const ProgramRun run = run_program(copy, program_env(home));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Pelora: failed to initialize.\n");
}

}  // namespace
