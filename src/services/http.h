#pragma once

// HTTP requests for application logic, on Qt Network. Replies arrive on the GUI thread; after
// each completion the view is asked to render again.

namespace Pelora {

class PApp;

// Sets app's http_hook. Every request has a 30 s transfer time-out (30 s without progress).
void install_qt_http(PApp& app);

// The same with another transfer time-out in milliseconds (0: none); for tests that must not
// wait half a minute for a silent server.
void install_qt_http(PApp& app, int transfer_timeout_ms);

}  // namespace Pelora
