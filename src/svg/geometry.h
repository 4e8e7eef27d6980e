// Affine transforms, SVG transform lists and path data flattened to polylines.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Pelora {

// SVG matrix order: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    friend bool operator==(const Affine&, const Affine&) = default;
};

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// lhs * rhs applies rhs first, then lhs.
Affine operator*(const Affine& lhs, const Affine& rhs);

Affine translation(double tx, double ty);
Affine scaling(double sx, double sy);
Affine rotation_about(double degrees, double cx, double cy);

// "matrix(a,b,c,d,e,f)" with each number in "%.6g" form.
std::string format_matrix(const Affine& m);

// The product of every matrix/translate/scale/rotate function in the list, in written order.
// Other functions (skewX, skewY) have no effect.
Affine parse_transform_list(std::string_view text);

// Path data (M, L, H, V, C, Q, Z in both cases) as a polyline; curves give 16 samples each.
// Flattening stops once more than max_points points exist, so callers can bound the work.
std::vector<Point> flatten_path(std::string_view data,
                                std::size_t max_points = std::numeric_limits<std::size_t>::max());

// Cumulative length at each point of a polyline, starting at 0.
std::vector<double> polyline_lengths(const std::vector<Point>& points);

// The point at the given fraction (clamped to 0..1) of the polyline's total length.
Point point_at_fraction(const std::vector<Point>& points, const std::vector<double>& lengths,
                        double fraction);

}  // namespace Pelora
