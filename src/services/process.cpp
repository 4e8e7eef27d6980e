#include "services/process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model/app.h"

namespace Pelora {
namespace {

// The longest line delivered; see read_output.
constexpr qsizetype max_line_bytes = qsizetype{1} << 20;

// Shared by the signal handlers of one process.
struct RunningProcess {
    RunningProcess(PApp& model, PApp::LineCallback line_callback, PApp::ExitCallback exit_callback)
        : app(model), on_line(std::move(line_callback)), on_exit(std::move(exit_callback))
    {
    }

    PApp& app;
    PApp::LineCallback on_line;
    PApp::ExitCallback on_exit;
    QProcess* process = nullptr;
    QByteArray buffer;      // output not yet ended by a line feed
    qsizetype scanned = 0;  // bytes of `buffer` known to hold no line feed
    bool exit_reported = false;

    void request_render()
    {
        if (app.render_hook)
            app.render_hook();
    }

    void deliver(const std::string& line)
    {
        if (on_line)
            on_line(line);
    }

    // Takes every complete line off the buffer before calling out, so a callback that runs the
    // event loop cannot see the buffer half consumed. Output that runs on for max_line_bytes
    // without a line feed is delivered as a line at that point, so it cannot grow without bound.
    void read_output()
    {
        buffer += process->readAllStandardOutput();
        std::vector<std::string> lines;
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = buffer.indexOf('\n', std::max(start, scanned));
            if (end >= 0 && end - start <= max_line_bytes) {
                qsizetype length = end - start;
                if (length > 0 && buffer[end - 1] == '\r')
                    --length;
                lines.emplace_back(buffer.constData() + start, static_cast<std::size_t>(length));
                start = end + 1;
            } else if (buffer.size() - start >= max_line_bytes) {
                lines.emplace_back(buffer.constData() + start, static_cast<std::size_t>(max_line_bytes));
                start += max_line_bytes;
            } else {
                break;
            }
        }
        buffer.remove(0, start);
        scanned = buffer.size();
        if (lines.empty())
            return;
        for (const std::string& line : lines)
            deliver(line);
        request_render();
    }

    void report_exit(int code)
    {
        if (exit_reported)
            return;
        exit_reported = true;
        if (on_exit)
            on_exit(code);
        request_render();
        process->deleteLater();
    }

    void finished(int exit_code, QProcess::ExitStatus status)
    {
        read_output();
        if (!buffer.isEmpty()) {
            const std::string last = buffer.toStdString();
            buffer.clear();
            scanned = 0;
            deliver(last);
        }
        report_exit(status == QProcess::CrashExit ? -1 : exit_code);
    }
};

QString resolve_program(const QString& program)
{
    if (program.contains(u'/') || program.contains(u'\\'))
        return program;
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + program;
    for (const QString& candidate : {beside, beside + QStringLiteral(".exe")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return program;
}

void start(PApp& app, const std::vector<std::string>& args, PApp::LineCallback on_line,
           PApp::ExitCallback on_exit)
{
    if (args.empty()) {
        if (on_exit)
            on_exit(-1);
        return;
    }
    auto run = std::make_shared<RunningProcess>(app, std::move(on_line), std::move(on_exit));
    auto* process = new QProcess(QCoreApplication::instance());
    run->process = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments;
    for (auto it = args.begin() + 1; it != args.end(); ++it)
        arguments << QString::fromStdString(*it);

    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [run] { run->read_output(); });
    QObject::connect(process, &QProcess::finished, process,
                     [run](int code, QProcess::ExitStatus status) { run->finished(code, status); });
    QObject::connect(process, &QProcess::errorOccurred, process, [run](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            run->report_exit(-1);
    });
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, process, [process] {
            process->disconnect();
            process->kill();
            // Reaped here, so the QProcess is not destroyed with a running child (which Qt
            // complains about on standard error) and no zombie outlives the application.
            process->waitForFinished(3000);
        });
    }
    // The program and its arguments go to the system as they are: no shell, no quoting rules.
    process->start(resolve_program(QString::fromStdString(args.front())), arguments, QIODevice::ReadWrite);
}

}  // namespace

void install_qt_process(PApp& app)
{
    app.set_process_hook(
        [&app](const std::vector<std::string>& args, PApp::LineCallback on_line, PApp::ExitCallback on_exit) {
            start(app, args, std::move(on_line), std::move(on_exit));
        });
}

}  // namespace Pelora
