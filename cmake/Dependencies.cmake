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
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    set(CMAKE_AUTOMOC OFF)
endif()
