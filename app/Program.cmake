# The main window with its lifecycle, presence and timers, and the program around it.
add_library(zelkor9_app STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/CKorvaneDlg.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ProgramOptions.cpp)
target_include_directories(zelkor9_app PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelkor9_app PUBLIC zelkor9_pages_main zelkor9_pages_dialogs
    zelkor9_pages_popups zelkor9_osd zelkor9_device zelkor9_model zelkor9_macro zelkor9_tray
    zelkor9_shell zelkor9_virtual_mouse)
zelkor9_warnings(zelkor9_app)

find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_executable(zelkor9 ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(zelkor9 PRIVATE zelkor9_app zelkor9_window_gtk zelkor9_tray_gtk
    zelkor9_shell_gtk zelkor9_instance zelkor9_loop_glib zelkor9_hid_linux zelkor9_paths
    PkgConfig::GTK3 PkgConfig::FONTCONFIG)
zelkor9_warnings(zelkor9)
install(TARGETS zelkor9 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
