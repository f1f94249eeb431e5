# Tests of the Quill import: parser, record writer, converter, round trips.
add_executable(quill_import_tests
  quill_import_parser_test.cpp
  quill_import_record_writer_test.cpp
  quill_import_test.cpp)
target_link_libraries(quill_import_tests PRIVATE ustconv_quill_import ustconv_test_support GTest::gtest_main)
gtest_discover_tests(quill_import_tests)
