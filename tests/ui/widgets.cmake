# Widget tests with an offscreen QApplication.
kelvora_test(ui_widgets_test
    SOURCES qt_test_main.cpp copy_button_test.cpp device_panel_test.cpp main_window_test.cpp
            hwconfig_window_test.cpp
    LIBS kv_ui kv_fake_inventories Qt6::Test)
