#pragma once
// Post-multiplying matrix steps for placing per-frame draws: each returns
// m x (the step), so a chain reads in the order the steps apply to the model,
// outermost first.

#include "scene/geometry.h"

namespace ilvo {

// m x T(v): columns 0 to 2 unchanged, column 3 = c0 v.x + c1 v.y + c2 v.z + c3.
Mat4 mat4_translate(const Mat4& m, Vec3 v);

// m x R, R the rotation by `angle` radians about the normalised axis; column 3
// stays m's.
Mat4 mat4_rotate(const Mat4& m, float angle, Vec3 axis);

// m x S(s): columns 0, 1 and 2 multiplied by s.x, s.y and s.z.
Mat4 mat4_scale(const Mat4& m, Vec3 s);

}  // namespace ilvo
