#pragma once
// A hosted server's world comes from the client's: the client generates the
// city once and hands the server the part its rules use (scene_for_rules),
// where the two used to generate the same city side by side.

#include "scene/scene.h"

#include <functional>
#include <future>
#include <string_view>

namespace ilvo {

class SceneHandOff {
public:
    SceneHandOff();

    // The server's scene generator: waits until the client's scene is given.
    // Should the hand-off end without one, the wait ends in the server
    // thread's error.
    std::function<Scene(std::string_view assets_dir)> generator() const;

    // Gives the server its copy; call once.
    void give(const Scene& scene);

private:
    std::promise<Scene> promise_;
    std::shared_future<Scene> given_;
};

}  // namespace ilvo
