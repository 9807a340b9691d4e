# The main window's controls and pages, as a dialog base the program's main window derives
# from.
add_library(zelkor9_pages_main STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CDPIRadioButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDPIValueShowControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMainPagesDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageHeaders.cpp)
target_include_directories(zelkor9_pages_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelkor9_pages_main PUBLIC zelkor9_toolkit zelkor9_model zelkor9_device)
zelkor9_warnings(zelkor9_pages_main)

if(ZELKOR9_TESTS)
    # What the page tests need besides the library: the drawn skins and the shipped
    # languages of the build tree.
    add_library(zelkor9_pages_main_test_data INTERFACE)
    target_compile_definitions(zelkor9_pages_main_test_data INTERFACE
        ZELKOR9_APP_DIR="${ZELKOR9_APP_DIR}")
    target_link_libraries(zelkor9_pages_main_test_data INTERFACE zelkor9_pages_main)
    add_dependencies(zelkor9_pages_main_test_data zelkor9_skins_folder zelkor9_language_files)
endif()
