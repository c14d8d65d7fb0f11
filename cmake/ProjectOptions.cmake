# Compiler settings shared by every target of the project.

option(KELVORA_WERROR "Treat warnings in the project's own code as errors" OFF)

# ccache, when installed, keeps compiled objects across build folders and checkouts (a
# clean clone gains nothing from it; the developer's loop does). KELVORA_CCACHE=OFF skips it.
option(KELVORA_CCACHE "Compile through ccache when it is installed" ON)
if(KELVORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(KELVORA_CCACHE_PROGRAM ccache)
    if(KELVORA_CCACHE_PROGRAM)
        set(CMAKE_C_COMPILER_LAUNCHER "${KELVORA_CCACHE_PROGRAM}")
        set(CMAKE_CXX_COMPILER_LAUNCHER "${KELVORA_CCACHE_PROGRAM}")
    endif()
endif()

# LLVM's linker, when installed, links the test programs in a fraction of the GNU linker's
# time (most of a sanitizer build's link time). KELVORA_LLD=OFF keeps the default linker.
option(KELVORA_LLD "Link with lld when it is installed" ON)
if(KELVORA_LLD AND NOT MSVC)
    find_program(KELVORA_LLD_PROGRAM ld.lld)
    if(KELVORA_LLD_PROGRAM)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

if(KELVORA_SANITIZE)
    if(MSVC)
        message(FATAL_ERROR "KELVORA_SANITIZE needs GCC or Clang")
    endif()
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
    # The fuzzer is guided by the project's branches and comparisons, not by those of the
    # standard library's out-of-line code (the INI target runs about an eighth faster).
    add_compile_options(
        "-fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/coverage_ignore.txt")
    # Clang 14 with UBSan does not fold `if consteval` in the standard library, so every
    # string copy ran its compile-time loop a character at a time (ten times slower than
    # memcpy, and each step traced by the fuzzer's comparison hooks). Without the feature
    # macro the library asks __builtin_is_constant_evaluated(), which clang folds.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 15)
        add_compile_options(-U__cpp_if_consteval)
    endif()
endif()

if(MSVC)
    # Sources are UTF-8 (the Czech catalog); standard conformance as with GCC and Clang.
    add_compile_options(/utf-8 /permissive- /Zc:__cplusplus)
endif()

# Warnings on the project's own code only (not on GoogleTest built from source); errors
# only when KELVORA_WERROR is on, as in our own builds and CI. A user's plain build never
# stops on a warning of another compiler version.
function(kelvora_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KELVORA_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra
                               $<$<BOOL:${KELVORA_WERROR}>:-Werror>)
    endif()
endfunction()

# Unity builds: a library's or test program's sources are compiled a few at a time in one
# unit, so the standard library's, GoogleTest's and Qt's headers are read, and the templates
# they share instantiated and compiled, once per batch rather than once per file. The
# project's build script turns it on; a plain build compiles file by file. A source whose
# file-local names would meet another's in one unit is compiled alone (kelvora_compile_alone).
option(KELVORA_UNITY "Compile libraries and test programs in batches (unity build)" OFF)
set(KELVORA_UNITY_BATCH 8 CACHE STRING "Sources per unit of a unity build")
function(kelvora_unity target)
    if(KELVORA_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                              UNITY_BUILD_BATCH_SIZE ${KELVORA_UNITY_BATCH})
    endif()
endfunction()

function(kelvora_compile_alone)
    set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# A static library of project code: warnings on, src/ as the include root.
function(kelvora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    kelvora_unity(${name})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    kelvora_warnings(${name})
endfunction()

if(WIN32)
    # Windows programs that describe their byte-exact output switch to binary mode
    # themselves; Unicode APIs are used explicitly (the W functions).
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()
