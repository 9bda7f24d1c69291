#include "main/hosted_scene.h"

#include <gtest/gtest.h>

#include <thread>

namespace ilvo {
namespace {

Scene client_scene() {
    Scene scene;
    scene.vertices.resize(3);
    scene.indices = {0, 1, 2};
    scene.draws.resize(1);
    scene.materials.resize(2);
    scene.mounds = {Mound{1, 2, 3, 4, 5, MoundKind::clay}};
    scene.node_spots = {NodeSpot{1, 2, 3, 4, NodeKind::tree, 1}};
    scene.ghost_material = 1;
    return scene;
}

// The server thread asks before the client has its scene: it waits and then
// gets the rules' part of the client's scene, not a world of its own.
TEST(SceneHandOff, ServerWaitsForTheClientsScene) {
    SceneHandOff hand_off;
    const auto generate = hand_off.generator();
    Scene received;
    std::thread server([&] { received = generate("unused assets"); });
    hand_off.give(client_scene());
    server.join();
    EXPECT_TRUE(received.vertices.empty() && received.indices.empty() && received.draws.empty());
    EXPECT_EQ(received.materials.size(), 2u);
    ASSERT_EQ(received.mounds.size(), 1u);
    EXPECT_EQ(received.mounds[0].radius, 3.0f);
    ASSERT_EQ(received.node_spots.size(), 1u);
    EXPECT_EQ(received.node_spots[0].kind, NodeKind::tree);
    EXPECT_EQ(received.ghost_material, 1u);
}

// A client that ends before its scene exists ends the server's wait with an
// error the server thread reports, never a hang.
TEST(SceneHandOff, EndingWithoutASceneEndsTheWait) {
    std::function<Scene(std::string_view)> generate;
    {
        const SceneHandOff hand_off;
        generate = hand_off.generator();
    }
    EXPECT_THROW(generate("unused assets"), std::future_error);
}

}  // namespace
}  // namespace ilvo
