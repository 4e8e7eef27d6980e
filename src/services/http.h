#pragma once

// HTTP requests for application logic, on Qt Network. Replies arrive on the GUI thread; after
// each completion the view is asked to render again. Only http and https addresses are fetched.

#include <cstddef>

namespace Pelora {

class PApp;

// The longest response body the service accepts unless a request asks for less.
constexpr std::size_t default_body_limit = std::size_t{64} << 20;

// Sets app's http_hook. Every request must be answered in full within 30 s; a longer exchange
// fails with status 0 and "timed out after 30 s". A body beyond the limit (the request's own
// max_body_bytes or default_body_limit, whichever is smaller) fails with status 0 as well.
void install_qt_http(PApp& app);

// The same with another deadline in milliseconds (0: none) and body limit; for tests that must
// not wait half a minute for a silent server or send megabytes.
void install_qt_http(PApp& app, int timeout_ms);
void install_qt_http(PApp& app, int timeout_ms, std::size_t body_limit);

}  // namespace Pelora
