# Widget tests with an offscreen QApplication.
kelvora_test(ui_widgets_test
    SOURCES qt_test_main.cpp copy_button_test.cpp device_panel_test.cpp main_window_test.cpp
            hwconfig_window_test.cpp
    LIBS kv_ui kv_fake_inventories Qt6::Test)

# The configuration window over the stand-in inventories, for looking at every kind of
# card (not a test of its own).
add_executable(hwconfig_showcase hwconfig_showcase.cpp)
target_link_libraries(hwconfig_showcase PRIVATE kv_ui kv_fake_inventories)
kelvora_warnings(hwconfig_showcase)
