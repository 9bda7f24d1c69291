#pragma once
// What the glTF writers share: the JSON type, the enumerations they use and
// the one binary buffer that their buffer views point into.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace ilvo::assets {

using Json = nlohmann::ordered_json;

constexpr int UNSIGNED_BYTE = 5121;
constexpr int UNSIGNED_INT = 5125;
constexpr int FLOAT = 5126;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int TRIANGLES = 4;
constexpr int LINEAR = 9729;
constexpr int LINEAR_MIPMAP_LINEAR = 9987;
constexpr int REPEAT = 10497;
constexpr int NO_TARGET = 0;

// Appends raw values to the buffer and describes them as a buffer view.
class BufferBuilder {
public:
    template <class T>
    int add_view(const std::vector<T>& values, int target) {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::size_t offset = bytes_.size();
        const std::size_t size = values.size() * sizeof(T);
        bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, values.data(), size);
        bytes_.resize((bytes_.size() + 3u) & ~std::size_t{3});  // keep every view 4-byte aligned
        Json view{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
        if (target != NO_TARGET) view["target"] = target;
        views_.push_back(std::move(view));
        return static_cast<int>(views_.size()) - 1;
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    Json& views() { return views_; }

private:
    std::vector<std::uint8_t> bytes_;
    Json views_ = Json::array();
};

}  // namespace ilvo::assets
