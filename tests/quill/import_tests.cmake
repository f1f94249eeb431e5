# Tests of the Quill import: parser, record writer, converter, round trips.
add_executable(quill_import_tests
  quill_import_parser_test.cpp
  quill_import_record_writer_test.cpp
  quill_import_test.cpp)
target_link_libraries(quill_import_tests PRIVATE ustconv_quill ustconv_test_support GTest::gtest_main)
gtest_discover_tests(quill_import_tests)

# Text to show to text, and show to text to show, through both converters.
add_executable(quill_round_trip_tests quill_round_trip_test.cpp)
target_link_libraries(quill_round_trip_tests PRIVATE
  ustconv_quill quill_test_fixtures GTest::gtest_main)
target_compile_definitions(quill_round_trip_tests PRIVATE USTCONV_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
  USTCONV_FUZZ_SEEDS_DIR="${PROJECT_SOURCE_DIR}/fuzz/seeds"
  USTCONV_CORPUS_DIR="${USTCONV_CORPUS_DIR}")
gtest_discover_tests(quill_round_trip_tests)
