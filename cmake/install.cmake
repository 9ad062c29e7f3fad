# Installation on Linux: the programs, the desktop entry, the icon in the
# hicolor sizes, the AppStream file, the manual pages, the bash completion,
# and the marker that tells the programs they are installed (they then keep
# settings and log in the user's folders). cpack -G DEB packs the same.

include(GNUInstallDirs)
set(KRANTEL_WEB_URL "https://krantel.example.org/" CACHE STRING "The project's web address (AppStream homepage)")
set(KRANTEL_APPSTREAM_ID "org.example.Krantel" CACHE STRING "The AppStream component id")

install(TARGETS krantel krantel-cli krantel-replay renvox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(WRITE ${CMAKE_BINARY_DIR}/generated/layout
  "Installed programs in ../../bin keep their settings and log in the user's folders.\n")
install(FILES ${CMAKE_BINARY_DIR}/generated/layout DESTINATION ${CMAKE_INSTALL_DATADIR}/krantel)

install(FILES ${CMAKE_SOURCE_DIR}/desktop/krantel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/icons/krantel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME krantel.png)
endforeach()

# The README's pictures, by the captions they have there.
file(STRINGS ${CMAKE_SOURCE_DIR}/docs/screenshots/captions.txt captions REGEX "^[a-z]")
set(KRANTEL_METAINFO_SCREENSHOTS "")
set(type " type=\"default\"")
foreach(line ${captions})
  string(REGEX REPLACE "\t.*" "" name "${line}")
  string(REGEX REPLACE "^[^\t]*\t" "" caption "${line}")
  string(APPEND KRANTEL_METAINFO_SCREENSHOTS
    "    <screenshot${type}>\n      <caption>${caption}</caption>\n"
    "      <image>${KRANTEL_WEB_URL}screenshots/${name}.png</image>\n    </screenshot>\n")
  set(type "")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/desktop/krantel.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/generated/${KRANTEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${KRANTEL_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The CLI's manual page and completion come from its command table, by
# running the program just built.
set(KRANTEL_CLI_MANPAGE ${CMAKE_BINARY_DIR}/generated/krantel-cli.1)
set(KRANTEL_CLI_COMPLETION ${CMAKE_BINARY_DIR}/generated/krantel-cli.bash)
add_custom_command(
  OUTPUT ${KRANTEL_CLI_MANPAGE} ${KRANTEL_CLI_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:krantel-cli> -DARGS=--manpage -DOUT=${KRANTEL_CLI_MANPAGE}
          -P ${CMAKE_SOURCE_DIR}/tools/run_to_file.cmake
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:krantel-cli> -DARGS=--bash-completion
          -DOUT=${KRANTEL_CLI_COMPLETION} -P ${CMAKE_SOURCE_DIR}/tools/run_to_file.cmake
  DEPENDS krantel-cli ${CMAKE_SOURCE_DIR}/tools/run_to_file.cmake
  COMMENT "Writing krantel-cli's manual page and completion"
  VERBATIM)
add_custom_target(krantel_cli_docs ALL DEPENDS ${KRANTEL_CLI_MANPAGE} ${KRANTEL_CLI_COMPLETION})
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/krantel.1 ${CMAKE_SOURCE_DIR}/docs/man/renvox.1 ${KRANTEL_CLI_MANPAGE}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KRANTEL_CLI_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME krantel-cli)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB: a Debian package of the same files, its dependencies taken
# from the built programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME krantel)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "Krantel")
set(CPACK_PACKAGE_CONTACT "Krantel developers <krantel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and converter suite for the data files of Duke Nukem II")
set(CPACK_PACKAGE_DESCRIPTION
  "Krantel edits the levels, tilesets, pictures, palettes, animations, sprites, sound effects and music of the DOS game Duke Nukem II. It comes with krantel-cli for batch conversions and Renvox, which renders AdLib music to WAV files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The native requesters and the playtest; without them the editor draws its
# own requesters and asks for no emulator.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity, dosbox")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KRANTEL_WEB_URL})
include(CPack)
