# Widget tests with an offscreen QApplication.
kelvora_test(ui_widgets_test
    SOURCES qt_test_main.cpp copy_button_test.cpp device_panel_test.cpp main_window_test.cpp
            diagnostics_panel_test.cpp main_window_look_test.cpp
    LIBS kv_ui kv_fake_network Qt6::Test)
