/*
 * Loads a glTF or GLB file through tinygltf with callbacks that confine it to reading files beside
 * the document, then hands out bounds-checked views of accessor data. read_gltf reads the file
 * itself, chooses binary or text loading by the magic, refuses writes, skips image decoding and
 * counts external reads so that a failure can be reported as a failed buffer. accessor_view checks
 * an accessor against its buffer view and buffer before giving out a start pointer, stride and
 * count. read_float and read_index read components from such a view by memcpy with no further
 * checks, so they rely on element and component lying within what accessor_view checked.
 */
#include "scene/gltf_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace ilvo {
namespace {

// Counts the external files tinygltf reads during one load: the buffers
// first, then the images.
struct ExternalReads {
    // Raised by read_counted at each file read; read_gltf makes a fresh one per load, so counts
    // never carry over.
    std::size_t count = 0;
};

// Every external file is looked for beside the document only, never in the
// working directory.
bool always_beside(const std::string&, void*) { return true; }

// The path-expansion callback hands back the path unchanged.
std::string unexpanded(const std::string& path, void*) { return path; }

bool read_counted(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* reads) {
    // The count rises before the read, so a read that fails is counted too.
    ++static_cast<ExternalReads*>(reads)->count;
    return tinygltf::ReadWholeFile(out, err, path, nullptr);
}

bool write_refused(std::string* err, const std::string& path, const std::vector<unsigned char>&, void*) {
    // Every write is refused with a message in err.
    if (err != nullptr) *err += fmt::format("not writing {}", path);
    return false;
}

// The client decodes images from their paths later; the reader keeps no pixels.
bool skip_image(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Returning true lets the load go on with no pixels stored for the image.
    return true;
}

std::size_t external_buffers(const tinygltf::Model& model) {
    return static_cast<std::size_t>(std::count_if(model.buffers.begin(), model.buffers.end(), [](const auto& buffer) {
        // Buffers whose uri begins with data: are embedded in the document and read no file.
        return !std::string_view(buffer.uri).starts_with("data:");
    }));
}

// Buffers load before anything else reads a file, and every image read
// leaves an image behind: a load that ends with more reads than loaded
// external buffers and no image ended on an external buffer. An inline
// (data:) buffer reads no file; the reader names the buffer in its text when
// one fails to decode or lacks its length.
bool failed_on_a_buffer(const tinygltf::Model& model, const ExternalReads& reads, std::string_view err) {
    // Example: one external buffer, two reads and no image give true.
    if (model.images.empty() && reads.count > external_buffers(model)) return true;
    // The fallback test: no buffer views were parsed and the error text names a Buffer line.
    return model.bufferViews.empty() &&
           (err.find(" in Buffer\n") != std::string_view::npos || err.find(" in Buffer.\n") != std::string_view::npos);
}

// tinygltf ends its texts with a line feed and may give several lines; a
// console line holds one.
std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Bytes per component; any other type gives 0, which makes accessor_view reject the accessor.
int component_size(int component_type) {
    switch (component_type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Any other type, MAT2 and MAT3 included, gives 0 and is rejected the same way.
int component_count(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;
    }
}

template <class T>
T load(const unsigned char* at) {
    T value;
    // memcpy reads values at any alignment, since offsets and strides need not be multiples of the
    // value's size.
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

Result<tinygltf::Model> read_gltf(const std::string& path, const std::string& folder) {
    std::vector<unsigned char> text;
    std::string err;
    // The document's own read goes through no callback, so it is not counted.
    if (!tinygltf::ReadWholeFile(&text, &err, path, nullptr)) {
        return Error{fmt::format("Failed to load {}: {}", path, one_line(err))};
    }
    ExternalReads reads;
    tinygltf::TinyGLTF loader;
    // The last field is the user data each callback receives, here the read counter.
    loader.SetFsCallbacks(tinygltf::FsCallbacks{always_beside, unexpanded, read_counted, write_refused, &reads});
    loader.SetImageLoader(skip_image, nullptr);
    tinygltf::Model model;
    std::string warn;
    // A binary file opens with the magic "glTF"; its first buffer is embedded.
    const bool binary = text.size() >= 4 && std::memcmp(text.data(), "glTF", 4) == 0;
    const bool loaded =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, text.data(), static_cast<unsigned int>(text.size()),
                                             folder)
               : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(text.data()),
                                            static_cast<unsigned int>(text.size()), folder);
    // Warnings are not passed on; a successful load returns the model alone.
    if (loaded) return model;
    // The buffer test comes first, so a failed buffer gets its own message rather than the general
    // one.
    if (failed_on_a_buffer(model, reads, err)) {
        return Error{fmt::format("Failed to load buffers of {}: {}", path, one_line(err))};
    }
    return Error{fmt::format("Failed to load {}: {}", path, one_line(err))};
}

std::optional<AccessorView> accessor_view(const tinygltf::Model& model, int accessor_index, int type) {
    if (accessor_index < 0 || static_cast<std::size_t>(accessor_index) >= model.accessors.size()) return std::nullopt;
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(accessor_index)];
    const int size = component_size(accessor.componentType);
    // Rejects a type other than the one asked for, an unknown component type or type, and sparse
    // accessors.
    if (accessor.type != type || size == 0 || component_count(type) == 0 || accessor.sparse.isSparse) {
        return std::nullopt;
    }
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
        return std::nullopt;
    }
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) return std::nullopt;
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    // Offset and length are compared separately so their sum can never overflow.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return std::nullopt;

    AccessorView out;
    out.component_type = accessor.componentType;
    out.normalized = accessor.normalized;
    out.count = accessor.count;
    const std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(component_count(type));
    // A stride of 0 means tightly packed: a float VEC3 then has a stride of 12.
    out.stride = view.byteStride != 0 ? view.byteStride : element;
    // An empty accessor returns before first is set, so callers must not read any element of it.
    if (accessor.count == 0) return out;
    // The last element must end inside the view; written so nothing overflows.
    if (accessor.byteOffset > view.byteLength) return std::nullopt;
    const std::size_t room = view.byteLength - accessor.byteOffset;
    // Example: a 100-byte view, accessor offset 4, float VEC3 with stride 12 leaves room 96, (96 -
    // 12) / 12 = 7, so up to 8 elements fit, the last ending at byte 100.
    if (room < element || (accessor.count - 1) > (room - element) / out.stride) return std::nullopt;
    out.first = data.data() + view.byteOffset + accessor.byteOffset;
    return out;
}

float read_float(const AccessorView& view, std::size_t element, int component, bool normalize) {
    // Offset of the component within the element; nothing here checks it against the view.
    const unsigned char* at =
        view.first + element * view.stride +
        static_cast<std::size_t>(component) * static_cast<std::size_t>(component_size(view.component_type));
    switch (view.component_type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const float v = static_cast<float>(load<std::int8_t>(at));
            // The max maps -128 to -1 instead of about -1.008; the short case does the same for
            // -32768.
            return normalize ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
            const float v = static_cast<float>(load<std::uint8_t>(at));
            return normalize ? v / 255.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            const float v = static_cast<float>(load<std::int16_t>(at));
            return normalize ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            const float v = static_cast<float>(load<std::uint16_t>(at));
            return normalize ? v / 65535.0f : v;
        }
        // Unsigned ints are returned as they are, normalized or not; the default covers FLOAT, the
        // one other type accessor_view admits.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return static_cast<float>(load<std::uint32_t>(at));
        default: return load<float>(at);
    }
}

// Only the unsigned component types can hold indices.
bool holds_indices(const AccessorView& view) {
    return view.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           view.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           view.component_type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

std::uint32_t read_index(const AccessorView& view, std::size_t element, int component) {
    const unsigned char* at =
        view.first + element * view.stride +
        static_cast<std::size_t>(component) * static_cast<std::size_t>(component_size(view.component_type));
    switch (view.component_type) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return load<std::uint8_t>(at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return load<std::uint16_t>(at);
        // Once holds_indices has accepted the view, the default case is UNSIGNED_INT.
        default: return load<std::uint32_t>(at);
    }
}

}  // namespace ilvo
