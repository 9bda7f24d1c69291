# Writes SOURCE, a C++ file that defines ilvo::shaders::SYMBOL as the bytes of
# the SPIR-V file SPIRV. Run with cmake -P by cmake/Shaders.cmake.
file(READ ${SPIRV} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line keeps the generated file readable in a debugger.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line_pattern)
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " bytes "${bytes}")
file(WRITE ${SOURCE} "// Generated from ${SPIRV}.
#include <cstdint>
#include <span>

namespace ilvo::shaders {
namespace {

alignas(4) const std::uint8_t bytes[${size}] = {
    ${bytes}
};

}  // namespace

extern const std::span<const std::uint8_t> ${SYMBOL};
constinit const std::span<const std::uint8_t> ${SYMBOL}{bytes};

}  // namespace ilvo::shaders
")
