#pragma once
// The generated world as one record. Client and server build identical
// copies from fixed seeds; the server drops the bulk of the render part
// after building its collision world (strip_render_data) and keeps the
// layout. Functions that need only one part take that part, so a Scene can
// be passed to either.

#include "scene/layout.h"
#include "scene/render_data.h"

namespace ilvo {

struct Scene : SceneLayout, SceneRenderData {};

}  // namespace ilvo
