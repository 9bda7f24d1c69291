/*
 * Builds a tinygltf::Model in memory for the skeleton tests. The constructor creates a single
 * buffer, and every accessor's bytes are appended to it, each behind its own buffer view. Node and
 * accessor indices are returned so that later calls can use them as children, skin joints, inverse
 * binds or channel targets. Tests may also edit model directly after building.
 */
#pragma once
// Small glTF documents built in memory for the character tests: one
// buffer, accessors appended to it, nodes, a skin and an animation.

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace ilvo::test {

class GltfBuilder {
public:
    // Buffer 0 exists from the start because accessor always writes into buffers[0].
    GltfBuilder() { model.buffers.emplace_back(); }

    template <class T>
    int accessor(const std::vector<T>& values, std::size_t count, int type, int component) {
        std::vector<unsigned char>& data = model.buffers[0].data;
        while (data.size() % 4 != 0) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        // count is in elements and is set apart from the byte length, which always covers all of
        // values.
        view.byteLength = values.size() * sizeof(T);
        data.resize(data.size() + view.byteLength);
        std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor accessor;
        accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
        accessor.componentType = component;
        accessor.count = count;
        accessor.type = type;
        model.accessors.push_back(accessor);
        return static_cast<int>(model.accessors.size()) - 1;
    }

    int floats(const std::vector<float>& values, int type, std::size_t per_element) {
        // The element count is values.size() / per_element, so 16 floats as a MAT4 make one
        // element. A remainder is dropped from the count, but its bytes are still copied.
        return accessor(values, values.size() / per_element, type, TINYGLTF_COMPONENT_TYPE_FLOAT);
    }

    // An empty vector leaves that property unset on the node. Returns the new node's index.
    int node(const std::string& name, std::vector<double> translation = {}, std::vector<double> rotation = {},
             std::vector<double> scale = {}, std::vector<int> children = {}) {
        tinygltf::Node node;
        node.name = name;
        node.translation = std::move(translation);
        node.rotation = std::move(rotation);
        node.scale = std::move(scale);
        node.children = std::move(children);
        model.nodes.push_back(node);
        return static_cast<int>(model.nodes.size()) - 1;
    }

    void scene(std::vector<int> roots) {
        tinygltf::Scene scene;
        scene.nodes = std::move(roots);
        model.scenes.push_back(scene);
        // Always points at scene 0, even if scene is called more than once.
        model.defaultScene = 0;
    }

    void skin(std::vector<int> joints, int inverse_binds = -1) {
        tinygltf::Skin skin;
        skin.joints = std::move(joints);
        // The default of -1 gives the skin no inverse bind accessor.
        skin.inverseBindMatrices = inverse_binds;
        model.skins.push_back(skin);
    }

    // Inverse bind matrices that undo a translation per joint.
    int translation_binds(const std::vector<std::vector<float>>& positions) {
        std::vector<float> values;
        for (const auto& p : positions) {
            // Each position gives a column-major identity whose elements 12 to 14 hold -p. A joint
            // at (0, 3, 0) gets -3 in element 13, and each position needs three entries.
            values.insert(values.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
        }
        return floats(values, TINYGLTF_TYPE_MAT4, 16);
    }

    // A channel of the first animation (made on first use) on node's path.
    void channel(int node, const std::string& path, const std::vector<float>& times, const std::vector<float>& values,
                 const std::string& interpolation = "LINEAR") {
        // Every channel goes into animation 0, which is created on the first call.
        if (model.animations.empty()) model.animations.emplace_back();
        tinygltf::Animation& animation = model.animations[0];
        tinygltf::AnimationSampler sampler;
        sampler.input = floats(times, TINYGLTF_TYPE_SCALAR, 1);
        // Rotations are stored as four-float quaternions; any other path is written as VEC3
        // triples.
        const int type = path == "rotation" ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3;
        sampler.output = floats(values, type, path == "rotation" ? 4 : 3);
        sampler.interpolation = interpolation;
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = node;
        channel.target_path = path;
        animation.channels.push_back(channel);
    }

    tinygltf::Model model;
};

}  // namespace ilvo::test
