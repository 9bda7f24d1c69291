#pragma once
// The glTF reader behind the prop models and characters: a document with its external
// buffers through tinygltf, and element reads from accessors that are first
// checked to lie inside their buffers, so a malformed file never leads to a
// read out of bounds. Only the model and character loaders include this
// header.

#include "common/result.h"

#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {

// The document at path, JSON (.gltf) or binary (.glb), with its buffers,
// external files resolved relative to folder. Images are not decoded (the client decodes them from their paths).
// The error is the whole console line: "Failed to load {path}: {reason}", or
// "Failed to load buffers of {path}: {reason}" when the document was read but
// a buffer could not be.
Result<tinygltf::Model> read_gltf(const std::string& path, const std::string& folder);

// The elements of an accessor, checked to lie inside its buffer view and buffer.
struct AccessorView {
    const unsigned char* first = nullptr;
    std::size_t count = 0;
    std::size_t stride = 0;  // bytes from one element to the next
    int component_type = 0;
    bool normalized = false;
};

// The accessor's view when the accessor exists, has the type (a
// TINYGLTF_TYPE_ value) and a component type of the format, is not sparse and
// lies inside its buffer; nothing otherwise.
std::optional<AccessorView> accessor_view(const tinygltf::Model& model, int accessor, int type);

// Component c of element i as a float; 8- and 16-bit integers as normalised
// values when normalize is set, other integers as their value.
float read_float(const AccessorView& view, std::size_t element, int component, bool normalize);

// Whether the view holds unsigned 8-, 16- or 32-bit integers, the index types.
bool holds_indices(const AccessorView& view);

// Element i of an index view; component c of it for a vector of integers.
std::uint32_t read_index(const AccessorView& view, std::size_t element, int component = 0);

}  // namespace ilvo
