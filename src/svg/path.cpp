// Path data to polyline: the commands a motion path needs, curves sampled at sixteen steps.
#include <cctype>

#include "svg/geometry.h"
#include "svg/numbers.h"
#include "svg/patterns.h"

namespace Pelora {
namespace {

constexpr int curve_samples = 16;

// Gives how many numbers one run of the command uses, at most six, the size of the array in
// flatten_path. Zero covers both a letter without numbers and no command at all.
int argument_count(char command)
{
    switch (std::toupper(static_cast<unsigned char>(command))) {
    case 'M':
    case 'L':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'C':
        return 6;
    case 'Q':
        return 4;
    default:
        return 0;
    }
}

class PathFlattener {
public:
    explicit PathFlattener(std::size_t max_points) : max_points_(max_points) {}

    // Runs one drawing command on its arguments (already relative-resolved by the caller's
    // command letter); returns the command that further number pairs continue.
    char run(char command, const double* n)
    {
        const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        // The offset is read once, before any point is added, so all control points of a relative
        // curve are measured from the curve's start. With the current point at (10, 5), "l 3 0"
        // gives (13, 5).
        const double ox = relative ? current_.x : 0.0;
        const double oy = relative ? current_.y : 0.0;
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M':
            current_ = Point{ox + n[0], oy + n[1]};
            subpath_start_ = current_;
            add(current_);
            // Further pairs after a move are lines, so "M 0 0 10 0" starts at (0, 0) and then
            // draws to (10, 0).
            return relative ? 'l' : 'L';
        case 'L':
            add(Point{ox + n[0], oy + n[1]});
            break;
        case 'H':
            add(Point{ox + n[0], current_.y});
            break;
        case 'V':
            add(Point{current_.x, oy + n[0]});
            break;
        case 'C':
            cubic(current_, Point{ox + n[0], oy + n[1]}, Point{ox + n[2], oy + n[3]},
                  Point{ox + n[4], oy + n[5]});
            break;
        case 'Q':
            quadratic(current_, Point{ox + n[0], oy + n[1]}, Point{ox + n[2], oy + n[3]});
            break;
        default:
            break;
        }
        return command;
    }

    void close_subpath() { add(subpath_start_); }

    // Asked between commands and not inside a curve, so the result can hold up to sixteen points
    // more than max_points.
    bool full() const { return points_.size() > max_points_; }
    std::vector<Point> take() { return std::move(points_); }

private:
    void add(Point p)
    {
        points_.push_back(p);
        current_ = p;
    }

    // The points come by value because add changes current_, the source of p0, at each sample. The
    // start is not added again, and at j = 16 s is exactly 1, so the curve ends on p3.
    void cubic(Point p0, Point p1, Point p2, Point p3)
    {
        for (int j = 1; j <= curve_samples; ++j) {
            const double s = static_cast<double>(j) / curve_samples;
            const double t = 1 - s;
            const double w0 = t * t * t, w1 = 3 * t * t * s, w2 = 3 * t * s * s, w3 = s * s * s;
            add(Point{w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                      w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
        }
    }

    void quadratic(Point p0, Point p1, Point p2)
    {
        for (int j = 1; j <= curve_samples; ++j) {
            const double s = static_cast<double>(j) / curve_samples;
            const double t = 1 - s;
            const double w0 = t * t, w1 = 2 * t * s, w2 = s * s;
            add(Point{w0 * p0.x + w1 * p1.x + w2 * p2.x, w0 * p0.y + w1 * p1.y + w2 * p2.y});
        }
    }

    std::size_t max_points_;
    std::vector<Point> points_;
    Point current_;
    Point subpath_start_;
};

}  // namespace

std::vector<Point> flatten_path(std::string_view data, std::size_t max_points)
{
    PathFlattener flattener(max_points);
    std::size_t pos = 0;
    PathToken token;
    char command = 0;  // none: numbers now would end the parse
    while (!flattener.full() && next_path_token(data, pos, token)) {
        if (token.is_command) {
            command = token.command;
            if (command == 'Z' || command == 'z') {
                flattener.close_subpath();
                // A number straight after a close has no command to continue and ends the parse.
                command = 0;
            }
            continue;
        }
        const int count = argument_count(command);
        if (count == 0)
            break;
        // The token just read is already the first argument, so the loop below starts at the
        // second.
        double arguments[6] = {leading_number(token.number)};
        bool complete = true;
        for (int k = 1; k < count && complete; ++k) {
            complete = next_path_token(data, pos, token) && !token.is_command;
            if (complete)
                arguments[k] = leading_number(token.number);
        }
        // A set cut short by a letter or the end of the data stops the parse but keeps earlier
        // points: "L 1 2 3" gives (1, 2) and drops the 3.
        if (!complete)
            break;
        command = flattener.run(command, arguments);
    }
    return flattener.take();
}

}  // namespace Pelora
