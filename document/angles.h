// Directions. An angle a in radians, in [0, 2 pi), is the direction of the
// unit vector (sin a, cos a) in (x, y): 0 points down, pi/2 right, pi up,
// 3 pi/2 left; it comes from atan2(dx, dy), x difference first. Angle
// differences compared with thresholds, and angles written to files, are in
// gon (a full turn is 400 gon).
#pragma once

namespace mz {

// An angle in radians as gon: x 200, then x 1/pi in extended precision,
// rounded to double.
double RadiansToGon(double angle);

}  // namespace mz
