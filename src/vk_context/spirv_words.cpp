/*
 * Packs every four bytes into one word, lowest byte first: bytes 01 02 03 04 become 0x04030201.
 */
#include "vk_context/spirv_words.h"

namespace ilvo {

std::vector<std::uint32_t> spirv_words(std::span<const std::uint8_t> bytes) {
    // The division rounds down: 10 bytes give 2 words.
    std::vector<std::uint32_t> words(bytes.size() / 4);
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::uint8_t* word = bytes.data() + index * 4;
        words[index] = std::uint32_t{word[0]} | std::uint32_t{word[1]} << 8 | std::uint32_t{word[2]} << 16 |
                       std::uint32_t{word[3]} << 24;
    }
    return words;
}

}  // namespace ilvo
