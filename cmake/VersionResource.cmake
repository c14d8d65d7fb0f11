# Windows version resources: file and product version from the project's version, the
# product name and a description of the program.

set(KELVORA_PRODUCT_NAME "Kelvora")
set(KELVORA_PUBLISHER "Kelvora")

# kelvora_version_resource(<target> <description>): adds the version resource to the
# Windows executable <target>; nothing on other platforms.
function(kelvora_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    enable_language(RC)
    set(KV_RC_NAME "${target}")
    set(KV_RC_FILE "${target}.exe")
    set(KV_RC_DESCRIPTION "${description}")
    set(KV_RC_PRODUCT "${KELVORA_PRODUCT_NAME}")
    set(KV_RC_COMPANY "${KELVORA_PUBLISHER}")
    set(_rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${_rc}" @ONLY)
    target_sources(${target} PRIVATE "${_rc}")
endfunction()
