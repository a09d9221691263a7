# The packages a player installs, made by CPack from the install rules: a Debian
# package (scripts/package.sh) and a tarball that plays where it is unpacked.

# Every install carries the licence and the README where Debian's tools look for them;
# the licence as Debian's machine-readable copyright file.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE licence_lines)
list(POP_FRONT licence_lines holder)
string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${holder}")
set(licence_text "")
foreach(line IN LISTS licence_lines)
  if(line STREQUAL "")
    string(APPEND licence_text "\n .")
  else()
    string(APPEND licence_text "\n ${line}")
  endif()
endforeach()
string(REGEX REPLACE "^\n \\.\n" "\n" licence_text "${licence_text}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: tobrin\n\nFiles: *\nCopyright: ${holder}\nLicense: Expat${licence_text}\n")
set(CPACK_PACKAGE_CONTACT "Tobrin maintainers <maintainers@tobrin.example>")
# Debian's changelog and the manual page, compressed as its tools expect (and alike from
# run to run).
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tobrin.6 ${CMAKE_BINARY_DIR}/tobrin.6 @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/tobrin.6 COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/tobrin.6.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/man/man6)
set(TOBRIN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tobrin)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${TOBRIN_DOC_DIR})
# The tarball's folder shows them at its top as well.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .
        COMPONENT tarball EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME tobrin)
set(CPACK_PACKAGE_VENDOR "The Tobrin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D tank game against tanks and gun turrets")
# Debian shows the description as it stands, line by line.
set(CPACK_PACKAGE_DESCRIPTION "Drive a tank along a corridor winding north through raised ground, turn
its turret and fire at the enemy tanks and gun turrets that wait along it in
six groups; they aim, drive and shoot back. The game speaks Korean and English.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/dist/;/\\\\.git")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary; SDL opens the GL library only as the window is made,
# and the HUD's typeface is asked for by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-liberation2")

# The tarball: one folder, the game in bin/ and its data in share/ as an install has them.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-generators.cmake)
set(CPACK_TOBRIN_ARCHIVE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

set(CPACK_GENERATOR "DEB;TGZ")
include(CPack)
