#pragma once
// 4 x 4 matrix products and inverses (column-major), shared by the prop
// models, the character skeletons and the renderer.

#include "scene/geometry.h"

namespace ilvo {

// a x b, each element summed left to right.
Mat4 mat4_multiply(const Mat4& a, const Mat4& b);

// The general inverse by cofactors, scaled by the reciprocal determinant;
// a singular matrix gives non-finite values.
Mat4 mat4_inverse(const Mat4& m);

}  // namespace ilvo
