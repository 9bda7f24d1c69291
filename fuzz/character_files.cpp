// The character loader fed one glTF document as all three character files
// (the run, walk and idle files): skeletons, parts with their levels of
// detail, and the clips retargeted onto each skeleton. Loading never ends
// the program, whatever the file claims. Besides memory safety: a loaded
// character has clips of at least two frames with a pose for each of its
// joints, skin joints inside its skeleton, and parts that draw only index
// ranges inside the skinned lists and vertices inside its vertex list.

#include "characters/character_loading.h"
#include "common/console.h"
#include "fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check_clip(const ilvo::AnimationClip& clip, std::size_t joints) {
    if (clip.frames.size() < 2) __builtin_trap();
    if (!(clip.duration > 0.0f && clip.duration <= ilvo::MAX_CLIP_SECONDS)) __builtin_trap();
    for (const ilvo::Pose& pose : clip.frames) {
        if (pose.size() != joints) __builtin_trap();
    }
}

void check_part(const ilvo::CharacterPart& part, const ilvo::SkinnedGeometry& geometry, std::size_t joints) {
    for (const ilvo::PartLod& lod : part.lods) {
        if (std::size_t{lod.first_index} + lod.index_count > geometry.indices.size()) __builtin_trap();
        for (std::uint32_t i = 0; i < lod.index_count; ++i) {
            const std::size_t vertex = std::size_t{lod.base_vertex} + geometry.indices[lod.first_index + i];
            if (vertex >= geometry.vertices.size()) __builtin_trap();
            ilvo::SkinVertex skin;
            std::memcpy(&skin, geometry.skin_attributes.data() + vertex * sizeof skin, sizeof skin);
            for (const std::uint8_t joint : skin.joints) {
                if (joint >= joints) __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* name : {"sam_run.glb", "sam_walk.glb", "maya_idle.glb"}) {
        ilvo::fuzz::write_input(std::string("assets/characters/") + name, data, size);
    }
    ilvo::Scene scene;
    ilvo::CharacterLibrary library;
    {
        const ilvo::ConsoleCapture quiet;  // a character that fails is reported on a line
        ilvo::load_characters(scene, library, (ilvo::fuzz::scratch_folder() / "assets").string());
    }
    const ilvo::SkinnedGeometry& geometry = library.geometry;
    if (geometry.skin_attributes.size() != geometry.vertices.size() * sizeof(ilvo::SkinVertex)) __builtin_trap();
    for (const ilvo::CharacterModel& model : library.models) {
        const std::size_t joints = model.skeleton.joint_count();
        for (const ilvo::AnimationClip* clip : {&model.idle, &model.walk, &model.run}) check_clip(*clip, joints);
        for (const ilvo::CharacterPart& part : model.parts) check_part(part, geometry, joints);
    }
    return 0;
}
