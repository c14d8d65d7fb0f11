# Tests of the run side: options, durations, the capture pieces, whole runs, and the
# capture end to end (network namespaces on Linux, a stand-in pktmon under Wine).

set(_jackprobe_run_test_sources
    ${CMAKE_CURRENT_LIST_DIR}/capture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/duration_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_test_support.cpp)
if(NOT WIN32)
    list(APPEND _jackprobe_run_test_sources ${CMAKE_CURRENT_LIST_DIR}/pcap_filter_test.cpp)
endif()
kelvora_test(jackprobe_run_test
    SOURCES ${_jackprobe_run_test_sources}
    LIBS jackprobe_run jackprobe_testframes
    LABELS jackprobe)
set(_jackprobe_run_golden JACKPROBE_RUN_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/run_golden"
    JACKPROBE_SAMPLE="${PROJECT_SOURCE_DIR}/samples/jackprobe/discovery-sample.pcapng")
target_compile_definitions(jackprobe_run_test PRIVATE ${_jackprobe_run_golden})

if(NOT WIN32)
    # Sends the sample announcements inside a test's network namespace.
    add_executable(jackprobe_frame_sender ${CMAKE_CURRENT_LIST_DIR}/frame_sender_linux.cpp)
    target_link_libraries(jackprobe_frame_sender PRIVATE jackprobe_testframes)
    kelvora_warnings(jackprobe_frame_sender)

    kelvora_test(jackprobe_capture_e2e_test
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/capture_e2e_linux_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/run_test_support.cpp
        LIBS jackprobe_run jackprobe_decode kv_platform
        LABELS "jackprobe;e2e")
    target_compile_definitions(jackprobe_capture_e2e_test PRIVATE ${_jackprobe_run_golden}
        JACKPROBE_EXE="$<TARGET_FILE:jackprobe>"
        JACKPROBE_FRAME_SENDER="$<TARGET_FILE:jackprobe_frame_sender>")
    add_dependencies(jackprobe_capture_e2e_test jackprobe jackprobe_frame_sender)
else()
    # The stand-in packet monitor, alone in its folder so that only it lands on PATH.
    add_executable(jackprobe_pktmon_standin ${CMAKE_CURRENT_LIST_DIR}/pktmon_standin_windows.cpp)
    target_link_libraries(jackprobe_pktmon_standin PRIVATE jackprobe_testframes)
    set_target_properties(jackprobe_pktmon_standin PROPERTIES
        OUTPUT_NAME pktmon
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/pktmon_standin)
    kelvora_warnings(jackprobe_pktmon_standin)

    kelvora_test(jackprobe_capture_wine_test
        SOURCES
            ${CMAKE_CURRENT_LIST_DIR}/capture_wine_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/run_test_support.cpp
        LIBS jackprobe_run jackprobe_testframes kv_platform
        LABELS "jackprobe;e2e")
    target_compile_definitions(jackprobe_capture_wine_test PRIVATE ${_jackprobe_run_golden}
        JACKPROBE_EXE="$<TARGET_FILE:jackprobe>"
        JACKPROBE_STANDIN_DIR="${CMAKE_CURRENT_BINARY_DIR}/pktmon_standin")
    add_dependencies(jackprobe_capture_wine_test jackprobe jackprobe_pktmon_standin)
endif()
