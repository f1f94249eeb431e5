# Tests of the R8 show file library, the packed levels and the R8 export.
add_executable(r8_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/r8_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/r8_levels_test.cpp)
target_link_libraries(r8_files_tests PRIVATE ustconv_r8_files ustconv_test_support GTest::gtest_main)
gtest_discover_tests(r8_files_tests)
