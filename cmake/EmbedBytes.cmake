# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P EmbedBytes.cmake
# Writes the bytes of INPUT as the array kv::ui::iconData.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.
#include <cstddef>

namespace kv::ui {

extern const unsigned char iconData[];
extern const std::size_t iconDataSize;

const unsigned char iconData[] = {
    ${bytes}
};
const std::size_t iconDataSize = ${size};

}  // namespace kv::ui
")
