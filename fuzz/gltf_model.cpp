// A prop model document as scene assembly reads it: the input is the .gltf
// file of a model folder of its own (inline data: buffers, or external files
// that are not there). Besides memory safety: a model that loads draws only
// index ranges inside the scene's lists, vertices inside its vertex list and
// materials the scene has.

#include "common/console.h"
#include "fuzz_files.h"
#include "scene/prop_models.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ilvo::fuzz::write_input("prop/prop.gltf", data, size);
    ilvo::Scene scene;
    {
        const ilvo::ConsoleCapture quiet;  // a model that fails is reported on a line
        ilvo::load_prop_model(scene, ilvo::fuzz::scratch_folder().string() + "/prop", "prop");
    }
    const auto model = scene.models.find("prop");
    if (model == scene.models.end()) return 0;
    for (const ilvo::ModelPart& part : model->second.parts) {
        if (part.material >= scene.materials.size()) __builtin_trap();
        if (std::size_t{part.first_index} + part.index_count > scene.indices.size()) __builtin_trap();
        for (std::uint32_t i = 0; i < part.index_count; ++i) {
            if (std::size_t{part.base_vertex} + scene.indices[part.first_index + i] >= scene.vertices.size()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
