/*
 * Builds every asset as one of a flat range of independent jobs: the character animations first,
 * then the city materials, then the prop models. Each job computes its data in memory, encodes it
 * and writes its own files under out_dir, so the jobs share only the read-only recipe tables. The
 * font is copied only after every job has succeeded.
 */
#include "asset_gen/generate.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "asset_gen/character_files.h"
#include "asset_gen/city_materials.h"
#include "asset_gen/files.h"
#include "asset_gen/gltf_writer.h"
#include "asset_gen/prop_models.h"

namespace ilvo::assets {
namespace {

// Runs jobs 0..count-1 on a few threads. Each job writes its own files, so
// the order in which they finish changes nothing; the first failure by job
// index is the result.
Status run_jobs(std::size_t count, const std::function<Status(std::size_t)>& job) {
    // One slot per job lets each thread store its result without locking. Scanning the slots in
    // index order afterwards makes the reported failure independent of thread timing.
    std::vector<Status> results(count);
    // Each increment hands out a distinct index, so every job runs exactly once, whichever thread
    // takes it.
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may report 0; the clamp raises that to 1 and never starts more than 8
    // threads.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    {
        // The jthreads join when this vector leaves the inner scope, so every result is stored
        // before the scan below reads it.
        std::vector<std::jthread> threads;
        for (std::size_t w = 0; w < workers; ++w) {
            threads.emplace_back([&] {
                // A thread stops at the first index past count; the extra increments made by other
                // finishing threads do no harm.
                for (std::size_t i = next++; i < count; i = next++) results[i] = job(i);
            });
        }
    }
    for (auto& result : results) {
        if (!result) return result;
    }
    return {};
}

Status write_textures(const std::filesystem::path& dir, const Surface& surface, const std::string& diff,
                      const std::string& nor_gl, const std::string& arm) {
    // All three maps are encoded before anything is written, so a failed encoding leaves no
    // partial texture files.
    auto encoded = encode_surface(surface);
    if (!encoded) return std::move(encoded).take_error();
    if (auto s = write_file(dir / diff, encoded->diff); !s) return s;
    if (auto s = write_file(dir / nor_gl, encoded->nor_gl); !s) return s;
    return write_file(dir / arm, encoded->arm);
}

Status write_material(const std::filesystem::path& out_dir, const MaterialRecipe& recipe) {
    return write_textures(out_dir / "textures" / recipe.folder, recipe.make(MATERIAL_TEXTURE_SIZE), "diff.jpg",
                          "nor_gl.jpg", "arm.jpg");
}

Status write_model(const std::filesystem::path& out_dir, const ModelRecipe& recipe) {
    Model model = recipe.build();
    // The recipe name replaces any name build set. encode_gltf takes the buffer uri from
    // model.name, so the ".bin" written below has to use this same name.
    model.name = recipe.name;
    settle_on_origin(model);
    const std::filesystem::path dir = out_dir / "models" / recipe.name;
    const GltfFiles files = encode_gltf(model);
    if (auto s = write_file(dir / (recipe.name + ".gltf"), files.document); !s) return s;
    if (auto s = write_file(dir / (recipe.name + ".bin"), files.buffer); !s) return s;
    // The file names come from image_file, the same function encode_gltf uses for its image uris,
    // so the document and the files on disk agree.
    for (const ModelMaterial& material : model.materials) {
        const Surface surface = material.surface(PROP_TEXTURE_SIZE);
        if (auto s = write_textures(dir, surface, image_file(material.name, "diff"),
                                    image_file(material.name, "nor_gl"), image_file(material.name, "arm"));
            !s) {
            return s;
        }
    }
    return {};
}

// Pairs an output file with a rig maker and a clip maker; the clip is built from the rig made for
// that same file.
struct CharacterFile {
    const char* name;
    CharacterRig (*rig)();
    ClipKeys (*clip)(const CharacterRig&);
};

constexpr CharacterFile CHARACTER_FILES[] = {
    {"sam_run.glb", sam_rig, run_clip},
    {"sam_walk.glb", sam_rig, walk_clip},
    {"maya_idle.glb", maya_rig, idle_clip},
};

Status write_character(const std::filesystem::path& out_dir, const CharacterFile& file) {
    const CharacterRig rig = file.rig();
    auto bytes = encode_character(rig, file.clip(rig));
    if (!bytes) return std::move(bytes).take_error();
    return write_file(out_dir / "characters" / file.name, *bytes);
}

}  // namespace

Status generate_assets(const std::filesystem::path& out_dir, const std::filesystem::path& font) {
    const auto& materials = city_materials();
    const auto& models = prop_models();
    const std::size_t characters = std::size(CHARACTER_FILES);
    // Maps one flat index to one output. With the 3 character files and, say, 14 materials, job 2
    // is the third character, job 3 is material 0 and job 17 is model 0.
    const auto job = [&](std::size_t i) {
        if (i < characters) return write_character(out_dir, CHARACTER_FILES[i]);
        i -= characters;
        return i < materials.size() ? write_material(out_dir, materials[i])
                                    : write_model(out_dir, models[i - materials.size()]);
    };
    if (auto s = run_jobs(characters + materials.size() + models.size(), job); !s) return s;
    // Reached only when every job succeeded, so a failed run never copies the font.
    return copy_file_to(font, out_dir / "fonts" / "NotoSans.ttf");
}

}  // namespace ilvo::assets
