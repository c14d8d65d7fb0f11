# Decoding side of the discovery tool: byte reader, pcapng reading and writing, LLDP,
# CDP, the frame walk and the report.
kelvora_library(jackprobe_decode
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/cdp.cpp
        ${CMAKE_CURRENT_LIST_DIR}/discovery.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ethernet_frame.cpp
        ${CMAKE_CURRENT_LIST_DIR}/lldp.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pcapng_reader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pcapng_writer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/report.cpp
    LIBS kv_common project_json)
