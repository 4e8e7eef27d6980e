// A child program for the process runner tests; the first argument picks what it does.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void out(const char* text, std::size_t size)
{
    std::fwrite(text, 1, size, stdout);
    std::fflush(stdout);
}

void out(const char* text)
{
    out(text, std::strlen(text));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "crlf") {
        out("a\r\nb\n");
    } else if (mode == "noeol") {
        out("x");
        return 3;
    } else if (mode == "empty-lines") {
        out("\n\nz\n");
    } else if (mode == "args") {
        // Each argument framed in brackets on its own line, exactly as received.
        for (int i = 2; i < argc; ++i) {
            const std::string line = "[" + std::string(argv[i]) + "]\n";
            out(line.data(), line.size());
        }
    } else if (mode == "merged") {
        out("out1\n");
        std::fputs("err1\n", stderr);
        std::fflush(stderr);
        out("out2\n");
    } else if (mode == "bytes") {
        out("\xff\xfe\x80ok\n");
    } else if (mode == "big") {
        // Megabytes without a single line feed, then the end of the output.
        const std::size_t total = std::strtoul(argc > 2 ? argv[2] : "1048576", nullptr, 10);
        const std::string block(65536, 'x');
        for (std::size_t sent = 0; sent < total; sent += block.size())
            out(block.data(), std::min(block.size(), total - sent));
    } else if (mode == "long-line") {
        // A line longer than the runner's cap, then a short one.
        const std::string line = std::string(std::strtoul(argc > 2 ? argv[2] : "1048579", nullptr, 10), 'y');
        out(line.data(), line.size());
        out("\ntail\n");
    } else if (mode == "crash") {
        out("before crash\n");
        std::raise(SIGKILL);
    } else if (mode == "sleep") {
        // Reports its process id, then waits to be killed.
        const std::string line = std::to_string(getpid()) + "\n";
        out(line.data(), line.size());
        for (;;)
            pause();
    } else if (mode == "exit") {
        return std::atoi(argc > 2 ? argv[2] : "0");
    } else {
        std::fputs("unknown mode\n", stderr);
        return 99;
    }
    return 0;
}
