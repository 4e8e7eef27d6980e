#pragma once
// Runs the built program in a private home directory and collects what it leaves behind.

#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <map>

struct ProgramRun {
    bool finished = false;
    int exit_code = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString err;
    QString out;
};

class ProgramHome {
public:
    ProgramHome();
    bool valid() const { return dir_.isValid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QProcessEnvironment environment() const;
    // The program's persisted settings ("quelbarworks/Pelora").
    QString setting(const QString& key) const;

private:
    QTemporaryDir dir_;
};

// Starts `program` with `env` plus `extra` and `arguments`, runs this process's event loop (so
// servers inside the test keep answering, and `tick` is called every 10 ms) until it ends, and
// returns how it ended.
ProgramRun run_program(const QString& program, QProcessEnvironment env,
                       const std::map<QString, QString>& extra = {}, const QStringList& arguments = {},
                       const std::function<void()>& tick = {});

// True when every channel of the two colours differs by at most `tolerance`.
bool close_to(QColor actual, QColor expected, int tolerance = 6);

// The share of sampled pixels of `region` that differ between the two images.
double changed_share(const QImage& a, const QImage& b, const QRect& region);
