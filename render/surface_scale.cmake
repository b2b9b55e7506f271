# The back buffer scaled by the processor into the window surface, for a
# software renderer's full screen.
add_library(vantar_surface_scale STATIC ${CMAKE_CURRENT_LIST_DIR}/surface_scale.cpp)
target_include_directories(vantar_surface_scale PUBLIC ${CMAKE_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(vantar_surface_scale PUBLIC Threads::Threads)
