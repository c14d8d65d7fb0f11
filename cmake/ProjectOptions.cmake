# Compiler settings shared by every target of the project.

if(KELVORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments all of the project's code for libFuzzer's coverage and the
# sanitizers; the fuzz targets link the libraries as the programs do.
if(KELVORA_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors on the project's own code only (not on GoogleTest built from source).
function(kelvora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A static library of project code: warnings on, src/ as the include root.
function(kelvora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    kelvora_warnings(${name})
endfunction()

if(WIN32)
    # Windows programs that describe their byte-exact output switch to binary mode
    # themselves; Unicode APIs are used explicitly (the W functions).
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()
