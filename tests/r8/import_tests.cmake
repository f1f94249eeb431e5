# Tests of the R8 import: parser, record writers, converter, and the round
# trips through the R8 export.
add_executable(r8_import_tests
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_parser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_record_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_test.cpp)
target_link_libraries(r8_import_tests PRIVATE ustconv_r8 ustconv_test_support GTest::gtest_main)
gtest_discover_tests(r8_import_tests)

# The round trips and the example's mix file need the export and its
# test-side show file writer.
if(TARGET r8_test_fixtures AND TARGET ustconv_r8)
  add_executable(r8_round_trip_tests ${CMAKE_CURRENT_LIST_DIR}/r8_round_trip_test.cpp)
  target_link_libraries(r8_round_trip_tests PRIVATE ustconv_r8 r8_test_fixtures
                        ustconv_test_support GTest::gtest_main)
  # The public sample texts of other consoles lie beside the project, not in it.
  target_compile_definitions(r8_round_trip_tests PRIVATE USTCONV_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
                             USTCONV_CORPUS_DIR="${USTCONV_CORPUS_DIR}"
                             USTCONV_FUZZ_SEEDS_DIR="${PROJECT_SOURCE_DIR}/fuzz/seeds")
  gtest_discover_tests(r8_round_trip_tests)

  # Remakes examples/v0011.MIX from examples/v0011.ust.
  add_executable(make_example_mix ${CMAKE_CURRENT_LIST_DIR}/make_example_mix.cpp)
  target_link_libraries(make_example_mix PRIVATE r8_test_fixtures)
endif()
