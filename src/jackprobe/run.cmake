# Run side of jackprobe: options and durations, the capture, the program entry.

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/jackprobe/version.h @ONLY)

# Options and durations: plain logic.
kelvora_library(jackprobe_options
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/duration.cpp
        ${CMAKE_CURRENT_LIST_DIR}/options.cpp
    LIBS kv_common)

# The capture: neutral pieces plus the fetchers of the platform.
set(_jackprobe_capture_sources
    ${CMAKE_CURRENT_LIST_DIR}/capture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outbound_interface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pktmon_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_command.cpp)
if(WIN32)
    list(APPEND _jackprobe_capture_sources
        ${CMAKE_CURRENT_LIST_DIR}/capture_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/promisc_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/outbound_interface_windows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/winsock_windows.cpp)
else()
    list(APPEND _jackprobe_capture_sources
        ${CMAKE_CURRENT_LIST_DIR}/capture_linux.cpp
        ${CMAKE_CURRENT_LIST_DIR}/outbound_interface_linux.cpp)
endif()
kelvora_library(jackprobe_capture
    SOURCES ${_jackprobe_capture_sources}
    LIBS jackprobe_options jackprobe_decode kv_platform kv_common)
if(WIN32)
    target_link_libraries(jackprobe_capture PUBLIC ws2_32 iphlpapi)
else()
    target_link_libraries(jackprobe_capture PUBLIC project_pcap)
endif()

# One run of the program, callable from tests.
if(WIN32)
    set(_jackprobe_streams ${CMAKE_CURRENT_LIST_DIR}/standard_streams_windows.cpp)
else()
    set(_jackprobe_streams ${CMAKE_CURRENT_LIST_DIR}/standard_streams_linux.cpp)
endif()
kelvora_library(jackprobe_run
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/run.cpp
        ${CMAKE_CURRENT_LIST_DIR}/temp_dir.cpp
        ${_jackprobe_streams}
    LIBS jackprobe_capture jackprobe_decode jackprobe_options)
target_include_directories(jackprobe_run PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The program; on Windows with its administrator manifest.
add_executable(jackprobe ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(jackprobe PRIVATE jackprobe_run)
kelvora_warnings(jackprobe)
if(WIN32)
    enable_language(RC)
    target_sources(jackprobe PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jackprobe.rc)
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/jackprobe.rc PROPERTIES
        OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/jackprobe.manifest)
endif()
