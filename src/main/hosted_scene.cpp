/*
 * A promise and its shared future carry one scene from the client to the server's generator, which
 * blocks until give has set it.
 */
#include "main/hosted_scene.h"

#include "scene/assembly.h"

namespace ilvo {

SceneHandOff::SceneHandOff() : given_(promise_.get_future().share()) {}

std::function<Scene(std::string_view)> SceneHandOff::generator() const {
    return [given = given_](std::string_view) { return given.get(); };
}

void SceneHandOff::give(const Scene& scene) { promise_.set_value(scene_for_rules(scene)); }

}  // namespace ilvo
