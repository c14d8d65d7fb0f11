# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> [-DNAME=<name>] -P EmbedBytes.cmake
# Writes the bytes of INPUT as the array kv::ui::<name> (iconData when NAME is not given)
# with its size in kv::ui::<name>Size.
if(NOT NAME)
    set(NAME iconData)
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.
#include <cstddef>

namespace kv::ui {

extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}Size;

const unsigned char ${NAME}[] = {
    ${bytes}
};
const std::size_t ${NAME}Size = ${size};

}  // namespace kv::ui
")
