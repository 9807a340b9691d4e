# The profile popups: the chooser under the profile header and the menu of a profile tab.
add_library(zelkor9_pages_popups STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CComboProfilePopup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CProfileRKeyPopup.cpp)
target_include_directories(zelkor9_pages_popups PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelkor9_pages_popups PUBLIC zelkor9_toolkit zelkor9_model)
zelkor9_warnings(zelkor9_pages_popups)
