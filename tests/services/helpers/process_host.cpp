// An application that runs one program through the process runner and prints what it reports:
// "line:" + each line, "exit:" + the exit code, and "done" after its event loop has ended.
// With --quit-on-line it quits the application as soon as the first line arrives.
#include <QCoreApplication>
#include <QMetaObject>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "model/app.h"
#include "services/process.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int first = 1;
    const bool quit_on_line = argc > 1 && std::strcmp(argv[1], "--quit-on-line") == 0;
    if (quit_on_line)
        ++first;
    const std::vector<std::string> args(argv + first, argv + argc);

    // Queued, because an exit reported during start would come before the event loop runs.
    const auto quit = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    };
    Pelora::PApp app;
    Pelora::install_qt_process(app);
    app.process_hook(
        args,
        [&](const std::string& line) {
            std::cout << "line:" << line << std::endl;
            if (quit_on_line)
                quit();
        },
        [&](int code) {
            std::cout << "exit:" << code << std::endl;
            quit();
        });
    const int result = application.exec();
    std::cout << "done" << std::endl;
    return result;
}
