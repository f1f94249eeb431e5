# cpack: ustconv-VERSION-windows-x86_64.zip from a Windows build (the
# command line, the README, the man page as text, the licence, in one
# folder), a .deb from a Linux build (the cmake --install layout under /usr).
set(CPACK_PACKAGE_NAME ustconv)
set(CPACK_PACKAGE_VENDOR "the ustconv developers")
set(CPACK_PACKAGE_CONTACT "the ustconv developers <ustconv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts theatre lighting shows between Quill or R8 show files and USITT ASCII show text")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Text files with CR LF, so that any Windows editor shows them right.
  set(text_directory ${PROJECT_BINARY_DIR}/package-text)
  find_program(USTCONV_GROFF groff REQUIRED)
  add_custom_command(
    OUTPUT ${text_directory}/ustconv.txt ${text_directory}/README.txt ${text_directory}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${text_directory}
    COMMAND sh -c "${USTCONV_GROFF} -man -Tutf8 -P-cbou \"$0\" | sed 's/$/\\r/' >\"$1\""
            ${PROJECT_SOURCE_DIR}/docs/ustconv.1 ${text_directory}/ustconv.txt
    COMMAND sh -c "sed 's/$/\\r/' \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/README.md ${text_directory}/README.txt
    COMMAND sh -c "sed 's/$/\\r/' \"$0\" >\"$1\"" ${PROJECT_SOURCE_DIR}/LICENSE ${text_directory}/LICENSE.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/ustconv.1 ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
    VERBATIM)
  add_custom_target(ustconv_package_text ALL DEPENDS ${text_directory}/ustconv.txt)
  install(TARGETS ustconv RUNTIME DESTINATION .)
  install(FILES ${text_directory}/ustconv.txt ${text_directory}/README.txt ${text_directory}/LICENSE.txt
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ustconv-${PROJECT_VERSION}-windows-x86_64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  # The libraries the binaries link (Qt 6 for the window), as Debian names them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
