#pragma once

// The model hooks that only a desktop can serve: URLs, the clipboard, saving files, timers and
// calls posted from other threads.

#include <string>

namespace Pelora {

class PApp;

// Sets open_url_hook, clipboard_hook, save_file_hook, timer_hook and post_hook, in that order.
// Timer and posted callables are followed by a render request.
void install_desktop_hooks(PApp& app);

// Writes `contents` to `path` through a temporary file that replaces the target only once every
// byte is written, so a failed save leaves an existing file intact.
bool save_file_atomically(const std::string& path, const std::string& contents);

// The update platform key of the running system, such as "linux-x86_64".
std::string platform_key();

}  // namespace Pelora
