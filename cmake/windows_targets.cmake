# The Windows build's own settings for the targets: the editor as a windowed
# program, the package (scripts/build-windows zips it), and a test program of
# the format and model tests that scripts/test-windows runs under Wine.

set_target_properties(krantel PROPERTIES WIN32_EXECUTABLE ON)
# The file dialogs, the folder picker and ShellExecute.
target_link_libraries(krantel_platform PRIVATE comdlg32 ole32 shell32 uuid)
# Scripted runs of the editor are the Linux build's tests; not in the package.
set_target_properties(krantel-replay PROPERTIES EXCLUDE_FROM_ALL ON)

add_custom_target(krantel_windows_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KRANTEL_WINDOWS_DLLS} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMENT "Copying the DLLs beside the programs"
  VERBATIM)

install(TARGETS krantel krantel-cli renvox RUNTIME DESTINATION .)
install(FILES ${KRANTEL_WINDOWS_DLLS} DESTINATION .)

option(KRANTEL_WINDOWS_TESTS "Build the Windows test program" ON)
if(NOT KRANTEL_WINDOWS_TESTS)
  return()
endif()
# scripts/test-windows starts the unpacked package's editor through it.
set_target_properties(krantel-replay PROPERTIES EXCLUDE_FROM_ALL OFF)

# The tests of the formats, the models and the platform. Screen, replay and
# CLI tests stay with the Linux build, and so do those that drive a program
# through a POSIX shell (the CLI round trips of scripts/test-windows cover
# the programs) or only talk to an interop peer.
find_package(GTest CONFIG REQUIRED)
set(KRANTEL_WINDOWS_TEST_DIRS base gamedata pictures graphics sprites sound music renvox platform)
set(KRANTEL_WINDOWS_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/windows_test_main.cpp
  # The level check is a model too: the batch commands link it without screens.
  ${CMAKE_SOURCE_DIR}/tests/leveleditor/level_scan_test.cpp)
foreach(dir ${KRANTEL_WINDOWS_TEST_DIRS})
  file(GLOB dir_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  list(APPEND KRANTEL_WINDOWS_TEST_SOURCES ${dir_tests})
endforeach()
list(FILTER KRANTEL_WINDOWS_TEST_SOURCES EXCLUDE REGEX "(cli|interop|screen|replay)_test\\.cpp$")
list(REMOVE_ITEM KRANTEL_WINDOWS_TEST_SOURCES
  ${CMAKE_SOURCE_DIR}/tests/pictures/image_convert_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/pictures/gif_chain_colours_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/renvox/renvox_program_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/renvox/reference_renders_test.cpp)

add_executable(krantel_windows_tests ${KRANTEL_WINDOWS_TEST_SOURCES})
target_include_directories(krantel_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# Its own main (tests/support/windows_test_main.cpp), not GoogleTest's.
target_link_libraries(krantel_windows_tests PRIVATE ${KRANTEL_ALL} renvox_lib PkgConfig::SDL2 GTest::gtest GTest::gmock)
# The tests run under Wine, which shows the build machine's / as drive Z:.
target_compile_definitions(krantel_windows_tests PRIVATE
  KRANTEL_SOURCE_DIR="Z:${CMAKE_SOURCE_DIR}"
  KRANTEL_SHARED_DIR="Z:${CMAKE_SOURCE_DIR}/../shared"
  KRANTEL_CLI_PATH="Z:$<TARGET_FILE:krantel-cli>"
  RENVOX_PATH="Z:$<TARGET_FILE:renvox>")
add_dependencies(krantel_windows_tests renvox krantel-cli krantel_windows_dlls)
krantel_warnings(krantel_windows_tests)
