/*
 * Composes affine matrices, folds SVG transform lists into one matrix, writes matrices back as
 * text, and locates points along polylines. parse_transform_list multiplies each scanned function
 * into a running product. polyline_lengths builds the table of cumulative lengths that
 * point_at_fraction searches, so both must be given the same points. One table can serve many
 * lookups, and nothing here keeps state between calls.
 */
#include "svg/geometry.h"

#include <algorithm>
#include <cmath>

#include "svg/numbers.h"
#include "svg/patterns.h"

namespace Pelora {

Affine operator*(const Affine& l, const Affine& r)
{
    return Affine{l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
                  l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

Affine translation(double tx, double ty)
{
    return Affine{1, 0, 0, 1, tx, ty};
}

Affine scaling(double sx, double sy)
{
    return Affine{sx, 0, 0, sy, 0, 0};
}

Affine rotation_about(double degrees, double cx, double cy)
{
    const double r = degrees * 3.141592653589793 / 180.0;
    const double co = std::cos(r);
    const double si = std::sin(r);
    // This is translate(cx, cy), rotate, translate(-cx, -cy) multiplied out, so the centre maps to
    // itself: 90 degrees about (10, 0) gives e = 10 and f = -10, and (10, 0) stays put.
    return Affine{co, si, -si, co, cx - co * cx + si * cy, cy - si * cx - co * cy};
}

std::string format_matrix(const Affine& m)
{
    std::string out = "matrix(";
    const double numbers[] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += ',';
        append_number(out, numbers[i]);
    }
    out += ')';
    return out;
}

Affine parse_transform_list(std::string_view text)
{
    Affine m;
    TransformFunctionScanner scanner(text);
    TransformFunction function;
    while (scanner.next(function)) {
        const std::vector<double> n = parse_numbers(function.arguments);
        Affine step;
        if (n.empty()) {
            // A function without numbers contributes the identity.
        } else if (function.name == "matrix") {
            // With fewer than six numbers the step stays the identity.
            if (n.size() >= 6)
                step = Affine{n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (function.name == "translate") {
            step = translation(n[0], n.size() > 1 ? n[1] : 0.0);
        } else if (function.name == "scale") {
            step = scaling(n[0], n.size() > 1 ? n[1] : n[0]);
        } else {
            // Any other name the scanner yields lands here as a rotation, so a newly scanned
            // function needs its own branch above. Two numbers alone do not make a centre; the
            // rotation is then about the origin.
            step = n.size() >= 3 ? rotation_about(n[0], n[1], n[2]) : rotation_about(n[0], 0, 0);
        }
        // The new step goes on the right, so the last function written acts on a point first:
        // "translate(10) scale(2)" sends x = 3 to 16, not 26.
        m = m * step;
    }
    return m;
}

std::vector<double> polyline_lengths(const std::vector<Point>& points)
{
    std::vector<double> lengths;
    lengths.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            lengths.push_back(0.0);
        } else {
            const double dx = points[i].x - points[i - 1].x;
            const double dy = points[i].y - points[i - 1].y;
            lengths.push_back(lengths.back() + std::sqrt(dx * dx + dy * dy));
        }
    }
    return lengths;
}

Point point_at_fraction(const std::vector<Point>& points, const std::vector<double>& lengths, double fraction)
{
    // The shorter of the two sizes bounds the indices below if the table does not match the
    // points.
    const std::size_t n = std::min(points.size(), lengths.size());
    if (n == 0)
        return points.empty() ? Point{} : points.front();
    if (n == 1)
        return points.front();
    const double total = lengths[n - 1];
    if (total <= 0)
        return points.front();
    const double target = total * std::clamp(fraction, 0.0, 1.0);

    // Cumulative lengths never decrease until a NaN appears, after which all are NaN; so the
    // first segment with target <= lengths[i + 1] is found by two binary searches.
    const auto begin = lengths.begin() + 1;
    const auto end = lengths.begin() + static_cast<std::ptrdiff_t>(n);
    const auto nan_start = std::partition_point(begin, end, [](double v) { return !std::isnan(v); });
    // The comparison is negated so that a NaN target passes over every segment and ends at the
    // last point. With lengths 0, 3, 7 and fraction 0.5 the target is 3.5, the hit is the 7, and u
    // below becomes 0.5 / 4 = 0.125.
    const auto hit = std::partition_point(begin, nan_start, [target](double v) { return !(target <= v); });
    if (hit == nan_start)
        return points[n - 1];
    const std::size_t i = static_cast<std::size_t>(hit - lengths.begin()) - 1;
    const double span = lengths[i + 1] - lengths[i];
    // Repeated points give a segment of zero length; its start is used rather than dividing by
    // zero.
    const double u = span > 0 ? (target - lengths[i]) / span : 0.0;
    return Point{points[i].x + (points[i + 1].x - points[i].x) * u,
                 points[i].y + (points[i + 1].y - points[i].y) * u};
}

}  // namespace Pelora
