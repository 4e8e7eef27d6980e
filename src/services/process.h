#pragma once

// Running other programs for application logic, on QProcess: output arrives line by line and the
// exit code once, on the GUI thread. Programs are started directly, never through a shell, so a
// program name or argument is never read as shell syntax.

namespace Pelora {

class PApp;

// Sets app's process_hook. A program named without a directory is looked up beside the
// application first (name, then name + ".exe"), then on the search path. Processes still running
// when the application quits are killed (and waited for) without an exit report. Output that runs
// on for 1 MB without a line feed is delivered in 1 MB lines.
void install_qt_process(PApp& app);

}  // namespace Pelora
