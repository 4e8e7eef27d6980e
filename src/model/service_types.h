#pragma once

// Plain records exchanged with the platform services through the model's hooks.
// They carry UTF-8 byte strings only, so the model and application logic stay free of Qt.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Pelora {

// Ordered (name, value) pairs; order matters because services send them as given.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;  // empty means "GET"
    std::string url;
    HeaderList headers;
    std::string body;
    std::string content_type;  // sent as Content-Type when not empty
    // Longest response body accepted, in bytes; 0 means the service's own limit.
    std::size_t max_body_bytes = 0;
};

// A transport failure (no HTTP reply at all) has status 0 and, usually, an error text.
struct HttpResponse {
    int status = 0;
    std::string body;
    std::string error;
};

struct UploadResult {
    bool cancelled = false;
    int status = 0;
    std::string body;
    std::string error;
};

struct PickRequest {
    std::string mode;  // "dir", "save", anything else: one existing file
    std::string title;
    std::string filter;
    std::string directory;
    bool show_hidden = false;
};

}  // namespace Pelora
