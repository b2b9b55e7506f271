add_executable(render_tests graphics_resources_test.cpp scene_test.cpp overlay_test.cpp)
target_link_libraries(render_tests PRIVATE vantar_render vantar_render_recording vantar_platform_scripted
                      GTest::gtest_main)
gtest_discover_tests(render_tests DISCOVERY_TIMEOUT 30)
