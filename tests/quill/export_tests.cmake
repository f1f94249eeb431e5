# Test-side writer of Quill show files, shared with the import tests.
add_library(quill_test_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/quill_fixture_writer.cpp)
target_link_libraries(quill_test_fixtures PUBLIC ustconv_test_support)

add_executable(quill_files_tests ${CMAKE_CURRENT_LIST_DIR}/quill_files_test.cpp)
target_link_libraries(quill_files_tests PRIVATE ustconv_quill quill_test_fixtures GTest::gtest_main)
gtest_discover_tests(quill_files_tests)

# The example show of examples/: make_quill_example_show examples/c0021
add_executable(make_quill_example_show ${CMAKE_CURRENT_LIST_DIR}/make_example_show.cpp)
target_link_libraries(make_quill_example_show PRIVATE quill_test_fixtures)

add_executable(quill_export_tests ${CMAKE_CURRENT_LIST_DIR}/quill_export_test.cpp)
target_link_libraries(quill_export_tests PRIVATE ustconv_quill quill_test_fixtures
  GTest::gtest_main)
target_compile_definitions(quill_export_tests PRIVATE USTCONV_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(quill_export_tests)
