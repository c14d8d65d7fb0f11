# Third-party pieces: nlohmann/json (header-only), Threads, and per-platform libraries.

find_package(Threads REQUIRED)

# nlohmann/json: the cross build must not see the host's /usr/include, so it gets a
# folder holding only a link to the Debian package's headers.
add_library(project_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
    set(_json_root "${CMAKE_BINARY_DIR}/third_party_include")
    file(MAKE_DIRECTORY "${_json_root}")
    if(NOT EXISTS "${_json_root}/nlohmann")
        file(CREATE_LINK /usr/include/nlohmann "${_json_root}/nlohmann" SYMBOLIC)
    endif()
    target_include_directories(project_json SYSTEM INTERFACE "${_json_root}")
else()
    find_package(nlohmann_json 3.10 REQUIRED)
    target_link_libraries(project_json INTERFACE nlohmann_json::nlohmann_json)
endif()

if(NOT WIN32)
    find_library(PCAP_LIBRARY pcap REQUIRED)
    find_path(PCAP_INCLUDE_DIR pcap/pcap.h REQUIRED)
    add_library(project_pcap INTERFACE)
    target_link_libraries(project_pcap INTERFACE ${PCAP_LIBRARY})
    target_include_directories(project_pcap SYSTEM INTERFACE ${PCAP_INCLUDE_DIR})
endif()

if(KELVORA_BUILD_UI)
    if(CMAKE_CROSSCOMPILING AND KELVORA_QT_WINDOWS_PREFIX)
        # A cross-built Qt runs its code generators from the host's Qt of the same
        # version (Debian's qt6-base-dev-tools).
        list(APPEND CMAKE_FIND_ROOT_PATH "${KELVORA_QT_WINDOWS_PREFIX}")
        list(APPEND CMAKE_PREFIX_PATH "${KELVORA_QT_WINDOWS_PREFIX}")
        set(QT_HOST_PATH /usr CACHE PATH "Host Qt of the cross build")
        file(GLOB _qt_host_info LIST_DIRECTORIES true
             "${QT_HOST_PATH}/lib/*/cmake/Qt6HostInfo" "${QT_HOST_PATH}/lib/cmake/Qt6HostInfo")
        if(NOT _qt_host_info)
            message(FATAL_ERROR "no host Qt 6 tools under ${QT_HOST_PATH} "
                                "(Debian: qt6-base-dev-tools)")
        endif()
        list(GET _qt_host_info 0 _qt_host_info)
        get_filename_component(_qt_host_cmake "${_qt_host_info}" DIRECTORY)
        set(QT_HOST_PATH_CMAKE_DIR "${_qt_host_cmake}" CACHE PATH "CMake files of the host Qt")
    endif()
    # Qt Test is optional: the Qt for Windows of the cross build has none; the widget
    # tests that need it are built where it is.
    find_package(Qt6 REQUIRED COMPONENTS Widgets OPTIONAL_COMPONENTS Test)
    set(CMAKE_AUTOMOC OFF)
    get_target_property(_qt_core_type Qt6::Core TYPE)
    if(_qt_core_type STREQUAL "STATIC_LIBRARY")
        set(KELVORA_QT_STATIC ON)
    else()
        set(KELVORA_QT_STATIC OFF)
    endif()
endif()

# A Qt program. With a static Qt (the Windows cross build) the platform plugin, the native
# style and the ICO reader (the application icon) are linked in; a shared Qt loads them at
# run time.
function(kelvora_qt_program target)
    if(KELVORA_QT_STATIC AND WIN32)
        qt_import_plugins(${target}
            INCLUDE_BY_TYPE platforms Qt6::QWindowsIntegrationPlugin
            INCLUDE_BY_TYPE styles Qt6::QWindowsVistaStylePlugin
            INCLUDE_BY_TYPE imageformats Qt6::QICOPlugin)
    endif()
endfunction()
