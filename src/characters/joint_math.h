#pragma once
// Quaternions and the joint transforms built from them: the local
// translation, rotation and scale of a joint as a matrix and back.

#include "scene/geometry.h"

namespace ilvo {

// x, y, z, w; the identity is (0, 0, 0, 1).
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Hamilton product: a x b rotates by b first, then by a.
Quat quat_multiply(const Quat& a, const Quat& b);
Quat quat_conjugate(const Quat& q);
float quat_dot(const Quat& a, const Quat& b);
// The identity when the length is zero or not finite.
Quat quat_normalize(const Quat& q);
Quat quat_negate(const Quat& q);
// normalise((1 - w) a + w b'), b' being b turned to a's hemisphere.
Quat quat_nlerp(const Quat& a, Quat b, float w);

// translation x rotation x scale.
Mat4 mat4_from_trs(Vec3 translation, const Quat& rotation, Vec3 scale);

struct Trs {
    Vec3 translation;
    Quat rotation;
    Vec3 scale{1.0f, 1.0f, 1.0f};
};

// Column 3 as the translation, the column lengths as the scale (the x scale
// negative when the determinant is), the rotation from the columns divided
// by their scales.
Trs decompose(const Mat4& m);

// The rotation of a 3 x 3 whose columns are orthonormal.
Quat quat_from_columns(Vec3 c0, Vec3 c1, Vec3 c2);

float length(Vec3 v);

}  // namespace ilvo
