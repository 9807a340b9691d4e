# The on-screen display: the small window that shows a change made on the mouse itself.
add_library(zelkor9_osd STATIC
    ${CMAKE_CURRENT_LIST_DIR}/COSDDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OsdLines.cpp)
target_include_directories(zelkor9_osd PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zelkor9_osd PUBLIC zelkor9_toolkit zelkor9_model)
zelkor9_warnings(zelkor9_osd)
