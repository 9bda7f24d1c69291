/*
 * Provides test helpers for the generated assets: where they were built, reading a file whole,
 * decoding a JPEG into tightly packed RGB with TurboJPEG, and the fixed lists of material folders
 * and model names the tests walk through.
 */
#include "assets_fixture.h"

#include <turbojpeg.h>

#include <fstream>
#include <iterator>

namespace ilvo::test {

// The path comes from the ILVO_BUILT_ASSETS definition, not from any lookup at run time.
std::filesystem::path generated_assets() { return ILVO_BUILT_ASSETS; }

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, which decode_jpeg then treats as a
    // failure.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// On any failure the result keeps a width and height of 0 and an empty rgb.
DecodedImage decode_jpeg(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    DecodedImage image;
    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (!bytes.empty() &&
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace) == 0) {
        // Three bytes per pixel: a 4 by 2 image needs 24 bytes.
        image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u);
        // A pitch of 0 asks for rows packed without padding, each one width times 3 bytes long.
        if (tjDecompress2(handle, bytes.data(), bytes.size(), image.rgb.data(), width, 0, height, TJPF_RGB, 0) == 0) {
            image.width = width;
            image.height = height;
        } else {
            image.rgb.clear();
        }
    }
    // The handle is released on every path, whether decoding succeeded or not.
    tjDestroy(handle);
    return image;
}

const std::vector<std::string>& material_folders() {
    // The list is built once, on the first call, and returned by reference.
    static const std::vector<std::string> folders = {
        "asphalt_02",
        "concrete_floor_damaged_01",
        "worn_plaster_wall",
        "red_brick_plaster_patch_02",
        "rough_plaster_broken",
        "concrete_wall_008",
        "broken_brick_wall",
        "concrete_debris",
        "rubble",
        "dry_ground_01",
        "dry_ground_rocks",
        "brown_mud_02",
        "rock_boulder_dry",
        "weathered_planks",
    };
    return folders;
}

const std::vector<std::string>& model_names() {
    static const std::vector<std::string> names = {
        "covered_car",
        "concrete_road_barrier",
        "concrete_road_barrier_02",
        "metal_trash_can",
        "old_tyre",
        "barrel_stove",
        "street_lamp_01",
        "utility_box_02",
        "trashbag",
        "cardboard_box_01",
        "dead_tree_trunk_02",
        "fire_hydrant",
        "rusted_wheel_rim_01",
        "cement_bag",
        "water_manhole_cover",
        "exterior_aircon_unit",
    };
    return names;
}

}  // namespace ilvo::test
