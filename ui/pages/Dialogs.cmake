# The secondary dialogs: attention, add and edit profile, firmware reset, pairing, progress
# and the macro manager's window.
add_library(zelkor9_pages_dialogs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SecondaryDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAttentionDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAddProfileDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CEditProfileDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFirmwareResetDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CParingDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CProgressBarDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMacroManagerDlg.cpp)
target_include_directories(zelkor9_pages_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelkor9_pages_dialogs PUBLIC zelkor9_toolkit zelkor9_model)
zelkor9_warnings(zelkor9_pages_dialogs)
