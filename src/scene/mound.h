#pragma once
// The surface of a mound: the one function through which mounds shape the
// walkable ground, so both sides compute it bit for bit alike.

#include "scene/scene.h"

namespace ilvo {

// Height of the mound's surface above the ground at (x, z); 0 outside its
// circle, slightly negative near the rim is possible.
float mound_height(const Mound& mound, float x, float z);

}  // namespace ilvo
