# GoogleTest: the installed package on Linux; built from the Debian sources for the
# Windows cross build. Linux tests are registered case by case; Windows test binaries
# are registered whole, because every start of a program under Wine is slow.

if(CMAKE_CROSSCOMPILING)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# kelvora_test(<name> SOURCES ... LIBS ... [LABELS ...] [WINE_DISPLAY])
# WINE_DISPLAY: the Windows test binary opens windows; under Wine it runs on a virtual
# display without network (cmake/wine-display.sh), one such test at a time.
function(kelvora_test name)
    cmake_parse_arguments(ARG "WINE_DISPLAY" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    kelvora_unity(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main Threads::Threads)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src"
                                               "${PROJECT_SOURCE_DIR}/tests")
    kelvora_warnings(${name})
    # The code under test keeps the build's optimisation; the tests' own code (GoogleTest's
    # macros, tables of cases, fixtures) is compiled at -O1, which takes about 60 % of the
    # -O3 compile time of such a unit.
    if(NOT MSVC)
        target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
    endif()
    target_compile_definitions(${name} PRIVATE
        KELVORA_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
    if(CMAKE_CROSSCOMPILING AND ARG_WINE_DISPLAY)
        add_test(NAME ${name}
                 COMMAND bash "${PROJECT_SOURCE_DIR}/cmake/wine-display.sh" "${CMAKE_BINARY_DIR}"
                         bash "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh" $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS "windows;${ARG_LABELS}"
                             RESOURCE_LOCK wine_display)
    elseif(CMAKE_CROSSCOMPILING)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "windows;${ARG_LABELS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                             PROPERTIES LABELS linux)
        # The discovery hands on only the first entry of a label list, so further labels
        # are set again on the discovered names (listed in <name>_TESTS) when ctest runs.
        if(ARG_LABELS)
            set(_labels_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
            file(WRITE "${_labels_script}"
                 "if(${name}_TESTS)\n"
                 "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"linux;${ARG_LABELS}\")\n"
                 "endif()\n")
            set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_labels_script}")
        endif()
    endif()
endfunction()
