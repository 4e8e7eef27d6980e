#pragma once

// Checks shared by the network services. Qt writes methods and header texts into the request as
// they are, so a line break in one of them would let the text add headers or a whole second
// request of its own; such requests are refused instead of sent.

#include <string>

#include "model/service_types.h"

namespace Pelora {

// Empty when the request may be sent; otherwise the error text to report. An empty method is
// allowed here (it means GET for plain requests); callers that need a verb check that first.
std::string request_fault(const std::string& method, const HeaderList& headers,
                          const std::string& content_type);

}  // namespace Pelora
