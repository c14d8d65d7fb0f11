# Widget tests with one QApplication: offscreen on Linux, the real Windows platform and
# style under Wine on a virtual display.

# On Linux the tests' own fonts (test_fonts.h); the look tests run once more with the
# second font set.
set(_test_fonts "")
if(NOT WIN32)
    set(_test_fonts test_fonts_linux.cpp)
endif()

# Tests that need Qt Test (clicks, waits, signal spies): where Qt Test is installed.
if(TARGET Qt6::Test)
    kelvora_test(ui_widgets_test
        SOURCES qt_test_main.cpp ${_test_fonts} copy_button_test.cpp device_panel_test.cpp
                diagnostics_panel_test.cpp main_window_look_test.cpp hwconfig_window_test.cpp
                support_panel_test.cpp plain_text_test.cpp accessibility_test.cpp keyboard_test.cpp
                ping_history_test.cpp
        LIBS kv_ui kv_fake_network kv_fake_inventories kv_testsupport Qt6::Test)
    kelvora_qt_program(ui_widgets_test)
    # The support card's test stands in for the system's URL handler with a slot of its own.
    set_target_properties(ui_widgets_test PROPERTIES AUTOMOC ON)
    target_include_directories(ui_widgets_test PRIVATE "${PROJECT_SOURCE_DIR}/tests/support_card")
    if(NOT WIN32)
        add_test(NAME ui_look_liberation_noto_fonts
                 COMMAND ui_widgets_test --gtest_filter=MainWindowLookTest.*:SupportPanelTest.*)
        set_tests_properties(ui_look_liberation_noto_fonts PROPERTIES LABELS "linux;ui"
                             ENVIRONMENT "KELVORA_TEST_FONTS=liberation-noto")
    endif()

    # The main window against a stand-in network, for soak runs, CPU measurements and
    # screenshots (not a test of its own).
    add_executable(panel_soak panel_soak.cpp)
    target_link_libraries(panel_soak PRIVATE kv_ui kv_fake_network)
    target_include_directories(panel_soak PRIVATE "${PROJECT_SOURCE_DIR}/src")
    kelvora_warnings(panel_soak)
    if(NOT WIN32)
        # That window as screen readers see it: its tree read through the accessibility bus
        # (AT-SPI) on a virtual display, in a D-Bus session of its own; skipped without them.
        add_test(NAME ui_accessible_tree
                 COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/atspi_tree_test.sh"
                         $<TARGET_FILE:panel_soak> "${CMAKE_CURRENT_SOURCE_DIR}/atspi_tree.py"
                         "${PROJECT_SOURCE_DIR}")
        set_tests_properties(ui_accessible_tree PROPERTIES LABELS "linux;ui" TIMEOUT 180
                             SKIP_RETURN_CODE 77)
    endif()

    # The configuration window over the stand-in inventories, for looking at every kind of
    # card (not a test of its own).
    add_executable(hwconfig_showcase hwconfig_showcase.cpp)
    target_link_libraries(hwconfig_showcase PRIVATE kv_ui kv_fake_inventories)
    kelvora_warnings(hwconfig_showcase)
endif()

# The main window and its look, without Qt Test: also in the Windows cross build.
kelvora_test(ui_window_test
    SOURCES qt_test_main.cpp ${_test_fonts} main_window_test.cpp window_look_test.cpp
            window_theme_test.cpp scaling_test.cpp
    LIBS kv_ui kv_fake_network kv_testsupport
    WINE_DISPLAY)
kelvora_qt_program(ui_window_test)
if(NOT WIN32)
    add_test(NAME ui_window_liberation_noto_fonts COMMAND ui_window_test)
    set_tests_properties(ui_window_liberation_noto_fonts PROPERTIES LABELS "linux;ui"
                         ENVIRONMENT "KELVORA_TEST_FONTS=liberation-noto")
endif()
# The window at 150 % and 200 % (the scale tests and the schemes' contrast once more).
foreach(_percent 150 200)
    math(EXPR _whole "${_percent} / 100")
    math(EXPR _tenths "${_percent} % 100 / 10")
    set(_scale "${_whole}.${_tenths}")
    set(_filter "--gtest_filter=ScalingTest.*:Schemes/WindowSchemeTest.*")
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ui_window_scale_${_percent}
                 COMMAND ${CMAKE_COMMAND} -E env QT_SCALE_FACTOR=${_scale}
                         bash "${PROJECT_SOURCE_DIR}/cmake/wine-display.sh" "${CMAKE_BINARY_DIR}"
                         bash "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh"
                         $<TARGET_FILE:ui_window_test> ${_filter})
        set_tests_properties(ui_window_scale_${_percent} PROPERTIES LABELS "windows;ui"
                             RESOURCE_LOCK wine_display)
    elseif(NOT WIN32)
        add_test(NAME ui_window_scale_${_percent} COMMAND ui_window_test ${_filter})
        set_tests_properties(ui_window_scale_${_percent} PROPERTIES LABELS "linux;ui"
                             ENVIRONMENT "QT_SCALE_FACTOR=${_scale}")
    endif()
endforeach()
