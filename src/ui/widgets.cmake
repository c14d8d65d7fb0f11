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

# The dark scheme's additions to it, held the same way.
set(_dark_qss "${CMAKE_CURRENT_SOURCE_DIR}/kelvora_dark.qss")
set(_dark_qss_cpp "${CMAKE_CURRENT_BINARY_DIR}/dark_style_sheet_data.cpp")
add_custom_command(
    OUTPUT "${_dark_qss_cpp}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${_dark_qss} -DOUTPUT=${_dark_qss_cpp}
            -DNAME=darkStyleSheetData -P "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    DEPENDS "${_dark_qss}" "${PROJECT_SOURCE_DIR}/cmake/EmbedBytes.cmake"
    COMMENT "Embedding the dark scheme's style sheet")

# Whether the system asks for dark windows: the platform's own answer.
if(WIN32)
    set(_system_theme system_theme_windows.cpp)
else()
    set(_system_theme system_theme_linux.cpp)
endif()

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
        ping_history_view.cpp
        sparkline.cpp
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
        window_theme.cpp
        ${_system_theme}
        "${_icon_cpp}"
        "${_qss_cpp}"
        "${_dark_qss_cpp}"
    LIBS Qt6::Widgets kv_catalog kv_config kv_device_card kv_diagnostics_panel kv_support_card kv_hwconfig kv_services kv_logging
         kv_sysinfo)

