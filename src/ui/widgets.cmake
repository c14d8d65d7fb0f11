# Qt widgets of the desktop program (Linux build, or Windows with Qt installed).

# The application icon is held in the executable as a byte array made from icon.ico.
set(_icon_ico "${PROJECT_SOURCE_DIR}/src/kelvora/resources/icon.ico")
set(_icon_cpp "${CMAKE_CURRENT_BINARY_DIR}/icon_data.cpp")
add_custom_command(
    OUTPUT "${_icon_cpp}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_icon_ico} -DOUTPUT=${_icon_cpp}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    DEPENDS "${_icon_ico}" "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    COMMENT "Embedding the application icon")

# The application style sheet, held the same way.
set(_qss "${CMAKE_CURRENT_SOURCE_DIR}/kelvora.qss")
set(_qss_cpp "${CMAKE_CURRENT_BINARY_DIR}/style_sheet_data.cpp")
add_custom_command(
    OUTPUT "${_qss_cpp}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_qss} -DOUTPUT=${_qss_cpp} -DNAME=styleSheetData
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    DEPENDS "${_qss}" "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    COMMENT "Embedding the application style sheet")

kelvora_library(kv_ui
    SOURCES
        card.cpp
        copy_button.cpp
        eliding_label.cpp
        plain_text.cpp
        theme_icons.cpp
        deviceinfo_panel.cpp
        support_panel.cpp
        ticket_notice_box.cpp
        diagnostics_panel.cpp
        font_warm_up.cpp
        form_grid.cpp
        widget_kit.cpp
        status_banner.cpp
        status_indicator.cpp
        style_sheet.cpp
        hwconfig_cards.cpp
        hwconfig_window.cpp
        keyboard_access.cpp
        ui_post.cpp
        icon_resource.cpp
        main_window.cpp
        window_language.cpp
        "${_icon_cpp}"
        "${_qss_cpp}"
    LIBS Qt6::Widgets kv_catalog kv_config kv_device_card kv_diagnostics_panel kv_support_card kv_hwconfig kv_services kv_logging
         kv_sysinfo)

