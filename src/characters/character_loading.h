#pragma once
// Loading the two animated characters from the three binary glTF files of
// the assets directory's "characters/" folder: skeletons, parts with three
// levels of detail, materials and textures (into the scene's own lists) and
// the idle, walk and run clips retargeted onto each.

#include "characters/character_model.h"
#include "scene/scene.h"

#include <tiny_gltf.h>

#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

// A read glTF document with its buffers and the path it came from.
struct GltfDocument {
    tinygltf::Model model;
    std::string path;
};

// Reads a ".glb" or ".gltf" file and the buffers it refers to (beside it),
// without decoding images. A failure prints its line on standard error.
std::optional<GltfDocument> load_glb(const std::string& path);

// The scene texture of the glTF texture: an embedded image is copied still
// encoded under the key "{path}#img{image}#srgb" (or "#unorm") and asked for
// its average colour when `average` is set; an image file goes through the
// texture cache. Nothing for a texture or image the document does not have.
std::optional<std::uint32_t> load_character_texture(const GltfDocument& doc, Scene& scene, int texture, bool srgb,
                                                    bool average);

// Sam from "sam_run.glb" and Maya from "maya_idle.glb", each with the idle,
// walk and run clips of the three files, appended to the library. Reports
// on the console; a missing file loads no character, a character that cannot
// be built is left out.
void load_characters(Scene& scene, CharacterLibrary& library, std::string_view assets_dir);

}  // namespace ilvo
