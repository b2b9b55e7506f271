# The desktop icon; its output, data/icons/vantar.svg, is committed.
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
