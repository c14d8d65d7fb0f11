# Tests of the decoding side, the test frame builder and the sample capture tool.

# Builds LLDP and CDP frames byte by byte (tests, sample capture, fuzz corpus, the
# end-to-end sender).
kelvora_library(jackprobe_testframes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_builder.cpp ${CMAKE_CURRENT_LIST_DIR}/sample_frames.cpp
    LIBS jackprobe_decode)
target_include_directories(jackprobe_testframes PUBLIC "${PROJECT_SOURCE_DIR}/tests")

# Writes the shipped sample capture: make_sample_capture <file.pcapng>
add_executable(jackprobe_make_sample_capture ${CMAKE_CURRENT_LIST_DIR}/make_sample_capture.cpp)
target_link_libraries(jackprobe_make_sample_capture PRIVATE jackprobe_testframes)
kelvora_warnings(jackprobe_make_sample_capture)

kelvora_test(jackprobe_decode_test
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/byte_reader_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/cdp_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/discovery_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ethernet_frame_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lldp_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pcapng_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sample_capture_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_files.cpp
        ${CMAKE_CURRENT_LIST_DIR}/truncation_test.cpp
    LIBS jackprobe_testframes jackprobe_decode
    LABELS jackprobe)
target_compile_definitions(jackprobe_decode_test PRIVATE
    JACKPROBE_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/jackprobe/golden"
    JACKPROBE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples/jackprobe")

# Linux: the writer's files read back by libpcap.
if(NOT WIN32)
    kelvora_test(jackprobe_pcapng_libpcap_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcapng_libpcap_test_linux.cpp
                ${CMAKE_CURRENT_LIST_DIR}/test_files.cpp
        LIBS jackprobe_testframes project_pcap
        LABELS jackprobe)
    target_compile_definitions(jackprobe_pcapng_libpcap_test PRIVATE
        JACKPROBE_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/jackprobe/golden")
endif()

kelvora_test(jackprobe_scan_allocation_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_allocation_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/allocation_counter.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_files.cpp
    LIBS jackprobe_testframes
    LABELS jackprobe)
target_compile_definitions(jackprobe_scan_allocation_test PRIVATE
    JACKPROBE_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/jackprobe/golden")
