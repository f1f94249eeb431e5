# Tests of the R8 show file library, the packed levels and the R8 export.
add_executable(r8_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/r8_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_levels_test.cpp)
target_link_libraries(r8_files_tests PRIVATE ustconv_r8 ustconv_test_support GTest::gtest_main)
gtest_discover_tests(r8_files_tests)

# Writes R8 show files byte by byte from the layout tables, for the tests of
# both directions.
add_library(r8_test_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/r8_fixture_writer.cpp)
target_include_directories(r8_test_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})

add_executable(r8_export_tests ${CMAKE_CURRENT_LIST_DIR}/r8_export_test.cpp)
target_link_libraries(r8_export_tests PRIVATE ustconv_r8 r8_test_fixtures ustconv_test_support GTest::gtest_main)
target_compile_definitions(r8_export_tests PRIVATE USTCONV_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(r8_export_tests)

# Remakes the example R8 show: make_example_show examples
add_executable(make_example_show ${CMAKE_CURRENT_LIST_DIR}/make_example_show.cpp)
target_link_libraries(make_example_show PRIVATE r8_test_fixtures)
