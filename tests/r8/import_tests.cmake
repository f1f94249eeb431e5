# Tests of the R8 import: parser, record writers, converter, and the round
# trips through the R8 export.
add_executable(r8_import_tests
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_parser_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_record_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_import_test.cpp)
target_link_libraries(r8_import_tests PRIVATE ustconv_r8_import ustconv_test_support GTest::gtest_main)
gtest_discover_tests(r8_import_tests)
