/*
 * Turns a rig and one clip into a binary glTF file. encode_images draws and encodes the three
 * albedos first, so any encoder error returns before any JSON is built. encode_character then lays
 * out the nodes. Every binary block (inverse binds, images, mesh attributes, keyframes) goes
 * through one DocumentBuilder: its BufferBuilder collects the bytes and views, and the builder
 * itself keeps the accessor list. The document is assembled only after the last accessor is added,
 * so the buffer length and view list it reads are final, and encode_glb packs the JSON text with
 * those bytes.
 */
#include "asset_gen/character_files.h"

#include <cmath>
#include <optional>

#include "asset_gen/buffer_builder.h"
#include "asset_gen/glb.h"
#include "asset_gen/jpeg.h"
#include "asset_gen/noise.h"
#include "asset_gen/png.h"

namespace ilvo::assets {
namespace {

constexpr int SKIN_TEXTURE_SIZE = 16;
constexpr int JPEG_QUALITY = 90;

std::uint8_t byte_of(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// The reference skin tone with a faint mottling.
PngImage skin_image() {
    PngImage image{SKIN_TEXTURE_SIZE, SKIN_TEXTURE_SIZE, 3, {}};
    constexpr float TONE[3] = {247.0f / 255.0f, 234.0f / 255.0f, 208.0f / 255.0f};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // One noise value per texel is scaled by 0.02 and added equally to all three channels
            // of TONE, so the mottling varies lightness rather than hue; noise coordinates are
            // texel positions over SKIN_TEXTURE_SIZE, running 0 to 15/16.
            const float n = 0.02f * gradient_noise(static_cast<float>(x) / SKIN_TEXTURE_SIZE,
                                                   static_cast<float>(y) / SKIN_TEXTURE_SIZE, 4, 71u);
            for (const float c : TONE) image.pixels.push_back(byte_of(c + n));
        }
    }
    return image;
}

// A knitted rib: vertical ridges with loops along them.
PngImage top_image() {
    // One channel, so the encoded PNG is greyscale.
    const int size = GARMENT_TEXTURE_SIZE;
    PngImage image{size, size, 1, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            // |sin| has period PI, so u·PI·16 gives 16 ridges across the tile, and sin(16·PI) =
            // sin(0) makes the left and right edges match when the sampler repeats the texture.
            const float rib = std::fabs(std::sin(u * PI * 16.0f));
            // 32 loop cycles run down the tile; where rib ≤ 0.5, between ridges, the phase shifts
            // by PI so loops there alternate with those on the ridges. At v = 0 a ridge texel (rib
            // 1) gets loop 1 and a valley texel gets loop 0.
            const float loop = 0.5f + 0.5f * std::cos(v * PI * 64.0f + (rib > 0.5f ? 0.0f : PI));
            // A 0.55 base plus up to 0.25 from the rib and 0.08 from the loop, then a small fbm
            // term; byte_of clamps whatever falls outside 0–1.
            image.pixels.push_back(byte_of(0.55f + 0.25f * rib + 0.08f * loop + 0.05f * fbm(u, v, 8, 3, 0.5f, 72u)));
        }
    }
    return image;
}

// A twill weave: diagonal lines over a faded, blotchy ground.
RgbImage bottom_image() {
    // Stored as RGB because the JPEG encoder takes an RgbImage; each grey value is written to all
    // three channels.
    const int size = GARMENT_TEXTURE_SIZE;
    RgbImage image{size, size, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            // Constant along lines of u + v, so the stripes run diagonally; (u + v)·2PI·32 gives
            // 32 stripes along each edge and equal values on opposite edges, keeping the tile
            // seamless under REPEAT wrapping.
            const float twill = 0.5f + 0.5f * std::sin((u + v) * PI * 2.0f * 32.0f);
            const std::uint8_t g = byte_of(0.5f + 0.2f * twill + 0.12f * fbm(u, v, 4, 4, 0.5f, 73u));
            image.pixels.insert(image.pixels.end(), {g, g, g});
        }
    }
    return image;
}

// Encoded file bytes, in the order the images are listed in the document: skin, top, bottom.
struct EmbeddedImages {
    std::vector<std::uint8_t> skin_png;
    std::vector<std::uint8_t> top_png;
    std::vector<std::uint8_t> bottom_jpeg;
};

// Stops at the first failing encoder and returns its error; later images are not drawn. The bottom
// albedo goes through JPEG at quality 90, the others through PNG.
Result<EmbeddedImages> encode_images() {
    auto skin = encode_png(skin_image());
    if (!skin) return std::move(skin).take_error();
    auto top = encode_png(top_image());
    if (!top) return std::move(top).take_error();
    auto bottom = encode_jpeg(bottom_image(), JPEG_QUALITY, Chroma::full);
    if (!bottom) return std::move(bottom).take_error();
    return EmbeddedImages{std::move(*skin), std::move(*top), std::move(*bottom)};
}

Json vec3_array(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Writes the document's accessors, views and the buffer they point into.
class DocumentBuilder {
public:
    // Adds one accessor whose data is a new buffer view of values, and returns its index in the
    // accessor array, which is what glTF references use. count is the number of elements of the
    // given type, not of scalars: 16 floats per joint make one MAT4 each, so the inverse binds
    // pass the joint count.
    template <class T>
    int accessor(const std::vector<T>& values, std::size_t count, const char* type, int component, int target) {
        accessors_.push_back(Json{{"bufferView", buffer_.add_view(values, target)},
                                  {"componentType", component},
                                  {"count", count},
                                  {"type", type}});
        return static_cast<int>(accessors_.size()) - 1;
    }

    // The accessor added by the latest accessor call, used to attach min and max; at least one
    // accessor must exist.
    Json& last() { return accessors_.back(); }
    // Image bytes get a view with NO_TARGET and no accessor, since glTF images reference a buffer
    // view directly.
    int image_view(const std::vector<std::uint8_t>& bytes) { return buffer_.add_view(bytes, NO_TARGET); }
    Json& accessors() { return accessors_; }
    BufferBuilder& buffer() { return buffer_; }

private:
    BufferBuilder buffer_;
    Json accessors_ = Json::array();
};

// Writes one part's vertex attributes and indices as accessors and returns the primitive that
// names them, with material as the index into the document's materials array. Every attribute
// accessor uses the position count, so the parallel vectors of SkinnedPart must have equal
// lengths.
Json primitive_json(DocumentBuilder& doc, const SkinnedPart& part, int material) {
    const std::size_t count = part.positions.size();
    const int position = doc.accessor(part.positions, count, "VEC3", FLOAT, ARRAY_BUFFER);
    // glTF requires min and max on the POSITION accessor; the bounding box starts from the first
    // position and widens component by component.
    Vec3 lo = part.positions.front();
    Vec3 hi = part.positions.front();
    for (const Vec3 p : part.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    doc.last()["min"] = vec3_array(lo);
    doc.last()["max"] = vec3_array(hi);
    const int normal = doc.accessor(part.normals, count, "VEC3", FLOAT, ARRAY_BUFFER);
    const int uv = doc.accessor(part.uvs, count, "VEC2", FLOAT, ARRAY_BUFFER);
    // Joint indices are written as unsigned bytes to match the std::uint8_t arrays in SkinnedPart,
    // so vertices can refer to at most 256 joints.
    const int joints = doc.accessor(part.joints, count, "VEC4", UNSIGNED_BYTE, ARRAY_BUFFER);
    const int weights = doc.accessor(part.weights, count, "VEC4", FLOAT, ARRAY_BUFFER);
    // Indices are 32-bit and are not offset here: each part's indices already count from that
    // part's own first vertex.
    const int indices = doc.accessor(part.indices, part.indices.size(), "SCALAR", UNSIGNED_INT, ELEMENT_ARRAY_BUFFER);
    return Json{{"attributes",
                 {{"POSITION", position},
                  {"NORMAL", normal},
                  {"TEXCOORD_0", uv},
                  {"JOINTS_0", joints},
                  {"WEIGHTS_0", weights}}},
                {"indices", indices},
                {"material", material},
                {"mode", TRIANGLES}};
}

Json material_json(const RigMaterial& material, std::optional<int> texture) {
    const auto& c = material.base_color;
    Json pbr{
        {"baseColorFactor", Json::array({c[0], c[1], c[2], c[3]})}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}};
    if (texture) {
        Json info{{"index", *texture}};
        // The KHR_texture_transform scale multiplies texture coordinates, so a scale of 4 repeats
        // the garment texture four times across each 0–1 UV span; a scale of 1 needs no extension
        // entry.
        if (material.texture_scale != 1.0f) {
            info["extensions"] = {
                {"KHR_texture_transform", {{"scale", Json::array({material.texture_scale, material.texture_scale})}}}};
        }
        pbr["baseColorTexture"] = info;
    }
    return Json{{"name", material.name}, {"pbrMetallicRoughness", pbr}};
}

// Translations of the clip's joints are absolute local translations; every
// rotation is a quaternion.
Json animation_json(DocumentBuilder& doc, const ClipKeys& clip, int first_joint_node) {
    // All samplers share this one time accessor. glTF requires min and max on animation inputs,
    // and these are taken from the first and last key time.
    const int times = doc.accessor(clip.times, clip.times.size(), "SCALAR", FLOAT, NO_TARGET);
    doc.last()["min"] = Json::array({clip.times.front()});
    doc.last()["max"] = Json::array({clip.times.back()});
    Json channels = Json::array();
    Json samplers = Json::array();
    for (const ClipChannel& channel : clip.channels) {
        // Each channel holds one key per time: four floats for a rotation quaternion, three for a
        // translation, so the count is the time count in both cases.
        const int output =
            doc.accessor(channel.values, clip.times.size(), channel.rotation ? "VEC4" : "VEC3", FLOAT, NO_TARGET);
        // One sampler per channel, so the channel's sampler index is the position just pushed.
        samplers.push_back(Json{{"input", times}, {"output", output}, {"interpolation", "LINEAR"}});
        // The target node is first_joint_node plus the joint index, matching the node layout in
        // encode_character where joint i is node 1 + i.
        channels.push_back(Json{{"sampler", static_cast<int>(samplers.size()) - 1},
                                {"target",
                                 {{"node", first_joint_node + static_cast<int>(channel.joint)},
                                  {"path", channel.rotation ? "rotation" : "translation"}}}});
    }
    return Json{{"name", clip.name}, {"channels", channels}, {"samplers", samplers}};
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_character(const CharacterRig& rig, const ClipKeys& clip) {
    Result<EmbeddedImages> images = encode_images();
    if (!images) return std::move(images).take_error();
    DocumentBuilder doc;

    // Node 0 is the armature, joint i is node 1 + i, the mesh comes last.
    constexpr int FIRST_JOINT_NODE = 1;
    Json nodes = Json::array();
    Json armature{{"name", "Armature"}, {"children", Json::array()}};
    std::vector<Json> joint_nodes;
    for (const RigJoint& joint : rig.joints) {
        Json node{{"name", joint.name}};
        // A zero translation is left out, which glTF reads as the default zero.
        if (joint.local != Vec3{}) node["translation"] = vec3_array(joint.local);
        joint_nodes.push_back(std::move(node));
    }
    // Children are linked in a second pass, after every joint node exists, so a parent may sit at
    // any index; joints with a negative parent hang from the armature. Only joints that are some
    // joint's parent get a children array.
    for (std::size_t j = 0; j < rig.joints.size(); ++j) {
        const int parent = rig.joints[j].parent;
        Json& holder = parent < 0 ? armature : joint_nodes[static_cast<std::size_t>(parent)];
        holder["children"].push_back(FIRST_JOINT_NODE + static_cast<int>(j));
    }
    nodes.push_back(armature);
    for (Json& node : joint_nodes) nodes.push_back(std::move(node));
    // The armature plus one node per joint, so with the 22 joints of Sam or Maya the mesh is node
    // 23.
    const int mesh_node = static_cast<int>(nodes.size());
    nodes.push_back(Json{{"name", rig.name}, {"mesh", 0}, {"skin", 0}});

    std::vector<float> inverse_binds;
    Json joint_list = Json::array();
    for (std::size_t j = 0; j < rig.joints.size(); ++j) {
        const Vec3 p = joint_world(rig, j);
        // Every rest rotation is the identity, so each joint's bind transform is a pure
        // translation to its world position p, and the inverse is a translation by −p. The matrix
        // is column-major as glTF stores it, so −p fills elements 12–14; Sam's pelvis at (0, 0.98,
        // 0) gets (0, −0.98, 0).
        inverse_binds.insert(inverse_binds.end(), {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                                   0.0f, -p.x, -p.y, -p.z, 1.0f});
        // The skin's joint list follows rig order, so a value j in a vertex's JOINTS_0 means node
        // 1 + j.
        joint_list.push_back(FIRST_JOINT_NODE + static_cast<int>(j));
    }
    const int binds = doc.accessor(inverse_binds, rig.joints.size(), "MAT4", FLOAT, NO_TARGET);

    const auto image = [&](const std::vector<std::uint8_t>& bytes, const char* mime) {
        return Json{{"bufferView", doc.image_view(bytes)}, {"mimeType", mime}};
    };
    // The order of the images here fixes their indices 0, 1 and 2, which the three textures below
    // and the albedo switch rely on.
    const Json image_list = Json::array({image(images->skin_png, "image/png"), image(images->top_png, "image/png"),
                                         image(images->bottom_jpeg, "image/jpeg")});
    // Texture k uses image k and the single shared sampler.
    const Json texture_list = Json::array({Json{{"sampler", 0}, {"source", 0}}, Json{{"sampler", 0}, {"source", 1}},
                                           Json{{"sampler", 0}, {"source", 2}}});
    Json materials = Json::array();
    Json primitives = Json::array();
    // Materials and primitives are pushed in step, one per part in rig order, so a primitive's
    // material index is the material just added.
    for (const SkinnedPart& part : rig.parts) {
        std::optional<int> texture;
        switch (part.material.albedo) {
            case Albedo::skin_png: texture = 0; break;
            case Albedo::top_png: texture = 1; break;
            case Albedo::bottom_jpeg: texture = 2; break;
            case Albedo::none: break;
        }
        materials.push_back(material_json(part.material, texture));
        primitives.push_back(primitive_json(doc, part, static_cast<int>(materials.size()) - 1));
    }
    const Json animation = animation_json(doc, clip, FIRST_JOINT_NODE);

    // The scene roots are the armature (node 0) and the mesh node, and the skin's skeleton is node
    // 1, the first joint. KHR_texture_transform is listed as used whether or not any material
    // scales its texture. byteLength is read after the last accessor and image view, so it covers
    // the whole buffer.
    const Json document = {
        {"asset", {{"version", "2.0"}, {"generator", "ilvo_asset_gen"}}},
        {"extensionsUsed", Json::array({"KHR_texture_transform"})},
        {"scene", 0},
        {"scenes", Json::array({Json{{"nodes", Json::array({0, mesh_node})}}})},
        {"nodes", nodes},
        {"skins",
         Json::array({Json{{"joints", joint_list}, {"inverseBindMatrices", binds}, {"skeleton", FIRST_JOINT_NODE}}})},
        {"meshes", Json::array({Json{{"name", rig.name}, {"primitives", primitives}}})},
        {"materials", materials},
        {"textures", texture_list},
        {"samplers",
         Json::array(
             {Json{{"magFilter", LINEAR}, {"minFilter", LINEAR_MIPMAP_LINEAR}, {"wrapS", REPEAT}, {"wrapT", REPEAT}}})},
        {"images", image_list},
        {"animations", Json::array({animation})},
        {"accessors", doc.accessors()},
        {"bufferViews", doc.buffer().views()},
        {"buffers", Json::array({Json{{"byteLength", doc.buffer().bytes().size()}}})},
    };
    // Packs the compact JSON text together with the accumulated buffer bytes.
    return encode_glb(document.dump(), doc.buffer().bytes());
}

}  // namespace ilvo::assets
