#pragma once
// Small glTF documents written by the tests themselves: one buffer, a buffer
// view per accessor, and the JSON of meshes, nodes and materials given as
// text, so each test shows the one thing its document does.

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo::test {

constexpr int GLTF_UNSIGNED_BYTE = 5121;
constexpr int GLTF_UNSIGNED_SHORT = 5123;
constexpr int GLTF_UNSIGNED_INT = 5125;
constexpr int GLTF_FLOAT = 5126;

inline std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

struct GltfFixture {
    std::vector<unsigned char> bin;
    std::vector<std::string> buffer_views;
    std::vector<std::string> accessors;  // tests may rewrite one to break it
    std::vector<std::string> meshes;
    std::vector<std::string> nodes;
    std::vector<std::string> materials;
    std::vector<std::string> textures;
    std::vector<std::string> images;
    std::string scenes = R"({"nodes":[0]})";  // the list's contents
    int default_scene = -1;                   // none when negative

    // Appends the values as one accessor; returns its index.
    template <class T>
    int add(const std::vector<T>& values, std::string_view type, int component_type, bool normalized = false) {
        const int per_element = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : 3;
        while (bin.size() % 4 != 0) bin.push_back(0);
        const std::size_t offset = bin.size();
        bin.resize(offset + values.size() * sizeof(T));
        std::memcpy(bin.data() + offset, values.data(), values.size() * sizeof(T));
        buffer_views.push_back(
            fmt::format(R"({{"buffer":0,"byteOffset":{},"byteLength":{}}})", offset, values.size() * sizeof(T)));
        accessors.push_back(fmt::format(R"({{"bufferView":{},"componentType":{},"count":{},"type":"{}"{}}})",
                                        buffer_views.size() - 1, component_type,
                                        values.size() / static_cast<std::size_t>(per_element), type,
                                        normalized ? R"(,"normalized":true)" : ""));
        return static_cast<int>(accessors.size()) - 1;
    }
    int add_vec3(const std::vector<float>& values) { return add(values, "VEC3", GLTF_FLOAT); }
    int add_indices(const std::vector<std::uint16_t>& values) { return add(values, "SCALAR", GLTF_UNSIGNED_SHORT); }

    std::string document(std::string_view name) const {
        std::string json = fmt::format(R"({{"asset":{{"version":"2.0"}},"scenes":[{}],"nodes":[{}],"meshes":[{}],)",
                                       scenes, join(nodes), join(meshes));
        if (default_scene >= 0) json += fmt::format(R"("scene":{},)", default_scene);
        if (!materials.empty()) json += fmt::format(R"("materials":[{}],)", join(materials));
        if (!textures.empty()) json += fmt::format(R"("textures":[{}],)", join(textures));
        if (!images.empty()) json += fmt::format(R"("images":[{}],)", join(images));
        json += fmt::format(R"("accessors":[{}],"bufferViews":[{}],"buffers":[{{"uri":"{}.bin","byteLength":{}}}]}})",
                            join(accessors), join(buffer_views), name, bin.size());
        return json;
    }

    // Writes folder/name.gltf and folder/name.bin.
    void write(const std::filesystem::path& folder, std::string_view name) const {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / fmt::format("{}.gltf", name), std::ios::binary) << document(name);
        std::ofstream out(folder / fmt::format("{}.bin", name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bin.data()), static_cast<std::streamsize>(bin.size()));
    }
};

// One triangle in the XZ plane, facing +Y, wound counter-clockwise: its
// positions, normals and indices as accessors 0, 1 and 2.
inline GltfFixture triangle_fixture() {
    GltfFixture doc;
    doc.add_vec3({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f});
    doc.add_vec3({0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f});
    doc.add_indices({0, 1, 2});
    doc.meshes.push_back(R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]})");
    doc.nodes.push_back(R"({"mesh":0})");
    return doc;
}

}  // namespace ilvo::test
