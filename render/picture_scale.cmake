# The picture scaled by the processor, for a software renderer's full screen.
add_library(vantar_picture_scale STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_scale.cpp)
target_include_directories(vantar_picture_scale PUBLIC ${CMAKE_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(vantar_picture_scale PUBLIC Threads::Threads)
