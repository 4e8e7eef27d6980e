/*
 * Prepares an isolated environment, runs a program in it to its end and measures how far two of
 * its images differ. ProgramHome supplies the environment, run_program adds a test's own variables
 * and turns the end of the process into a ProgramRun, and the two image functions compare with a
 * tolerance instead of bit for bit. The temporary directory goes away with its ProgramHome, so
 * results must be read while that object lives.
 */
#include "program_runner.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

ProgramHome::ProgramHome()
{
    QDir(dir_.path()).mkpath("config");
    QDir(dir_.path()).mkpath("runtime");
    // Qt warns about a runtime directory that others can access, and mkpath leaves the mode to the
    // umask.
    QFile::setPermissions(path("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QProcessEnvironment ProgramHome::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Keeps the user's own settings out of the run and Qt's runtime-directory warning off stderr.
    env.insert("HOME", dir_.path());
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_RUNTIME_DIR", path("runtime"));
    // Values exported in the calling shell would otherwise steer the run. A test passes the ones
    // it wants through `extra`, which run_program applies later.
    for (const char* name :
         {"PELORA_THEME", "PELORA_UPDATE_URL", "PELORA_THEME_DIR", "PELORA_SHOT", "PELORA_SHOT2",
          "PELORA_CLICK", "PELORA_KEYS", "PELORA_WIDTH", "PELORA_HEIGHT", "PELORA_LIVE"})
        env.remove(name);
    return env;
}

QString ProgramHome::setting(const QString& key) const
{
    QSettings settings(path("config/quelbarworks/Pelora.conf"), QSettings::IniFormat);
    return settings.value(key).toString();
}

ProgramRun run_program(const QString& program, QProcessEnvironment env,
                       const std::map<QString, QString>& extra, const QStringList& arguments,
                       const std::function<void()>& tick)
{
    // insert replaces an existing value, so `extra` wins over `env`.
    for (const auto& [name, value] : extra)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits no finished(), only an error, so either signal has to
    // end the wait.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer poll;
    if (tick) {
        QObject::connect(&poll, &QTimer::timeout, tick);
        poll.start(10);
    }
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hung program fails the test, not the suite
    process.start(program, arguments);
    loop.exec();

    ProgramRun run;
    // A process still alive here is killed and reaped, and the untouched defaults go back:
    // finished false, exit_code -1, CrashExit.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = true;
    run.exit_code = process.exitCode();
    run.status = process.exitStatus();
    run.err = QString::fromUtf8(process.readAllStandardError());
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

bool close_to(QColor actual, QColor expected, int tolerance)
{
    // Alpha is not compared.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

double changed_share(const QImage& a, const QImage& b, const QRect& region)
{
    int changed = 0;
    int total = 0;
    // Every fourth pixel in both directions is sampled, so a 640 by 400 region costs 160 * 100 =
    // 16000 comparisons and a change thinner than four pixels can be missed.
    for (int y = region.top(); y <= region.bottom(); y += 4)
        for (int x = region.left(); x <= region.right(); x += 4) {
            ++total;
            if (!close_to(a.pixelColor(x, y), b.pixelColor(x, y), 4))
                ++changed;
        }
    // An empty region samples nothing and counts as unchanged.
    return total ? double(changed) / total : 0;
}
