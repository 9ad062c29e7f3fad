# Libraries and link settings of the Windows build (see scripts/build-windows).

# sdl2.pc links SDL2main and -mwindows into every program; ours have their
# own main() and only the editor is a windowed program, so the CMake package
# is used instead, under the name the rest of the build links.
find_package(SDL2 CONFIG REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2)
# zstd's own CMake package, under the name the Linux build takes from pkg-config.
find_package(zstd CONFIG REQUIRED)
add_library(PkgConfig::ZSTD INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ZSTD INTERFACE zstd::libzstd_static)

# libsndfile's CMake package and libsoxr's library, under the names the rest
# of the build links.
find_package(SndFile CONFIG REQUIRED)
add_library(PkgConfig::SNDFILE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SNDFILE INTERFACE SndFile::sndfile)
find_path(KRANTEL_SOXR_INCLUDE soxr.h REQUIRED)
find_library(KRANTEL_SOXR_LIBRARY soxr REQUIRED)
add_library(PkgConfig::SOXR INTERFACE IMPORTED)
target_include_directories(PkgConfig::SOXR INTERFACE ${KRANTEL_SOXR_INCLUDE})
target_link_libraries(PkgConfig::SOXR INTERFACE ${KRANTEL_SOXR_LIBRARY})

# The GCC runtime (libgcc, libstdc++, winpthread) goes into each program, so
# the only DLLs to ship are SDL2, libpng, zlib, libsndfile and libsoxr.
add_link_options(-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread
                 -Wl,--no-whole-archive,-Bdynamic)

# windows.h without the rarely used parts and the min and max macros.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

# Every program and DLL in one folder, as in the package, so the tests and
# programs run from the build folder find their DLLs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The DLLs the programs load, copied beside them and into the package.
# (The paths are taken inside each root of CMAKE_FIND_ROOT_PATH.)
find_file(KRANTEL_PNG_DLL libpng16.dll PATHS /bin NO_DEFAULT_PATH REQUIRED NO_CACHE)
find_file(KRANTEL_ZLIB_DLL zlib1.dll PATHS /bin /lib NO_DEFAULT_PATH REQUIRED NO_CACHE)
find_file(KRANTEL_SOXR_DLL libsoxr.dll soxr.dll PATHS /bin NO_DEFAULT_PATH REQUIRED NO_CACHE)
set(KRANTEL_WINDOWS_DLLS $<TARGET_FILE:SDL2::SDL2> $<TARGET_FILE:SndFile::sndfile> ${KRANTEL_PNG_DLL}
                         ${KRANTEL_ZLIB_DLL} ${KRANTEL_SOXR_DLL})
