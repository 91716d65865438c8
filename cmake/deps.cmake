# Every outside library the engine and game use, gathered into one interface target.
# Debian's headers are included as SYSTEM so their warnings stay out of ours.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(kx_pkg_modules
  zlib minizip tinyxml jsoncpp lua5.1 protobuf-lite
  libpng libjpeg libwebp libopenjp2 libarchive
  openal vorbisfile vorbis ogg
  sdl2 glesv1_cm egl libcurl libcrypto freetype2 fontconfig uuid)

add_library(kx_deps INTERFACE)
foreach(m IN LISTS kx_pkg_modules)
  string(MAKE_C_IDENTIFIER "${m}" id)
  pkg_check_modules(KXDEP_${id} REQUIRED IMPORTED_TARGET ${m})
  get_target_property(dirs PkgConfig::KXDEP_${id} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set_target_properties(PkgConfig::KXDEP_${id} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
  endif()
  target_link_libraries(kx_deps INTERFACE PkgConfig::KXDEP_${id})
endforeach()
find_package(Boost REQUIRED)
target_link_libraries(kx_deps INTERFACE Boost::headers Threads::Threads ${CMAKE_DL_LIBS})

find_program(KX_LUAC luac5.1 REQUIRED)
find_program(KX_PROTOC protoc REQUIRED)

if(KX_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(KXDEP_httplib REQUIRED IMPORTED_TARGET cpp-httplib)
  # The program tests' own client of the X server they start: pictures of windows, a covering
  # window.
  pkg_check_modules(KXDEP_x11 REQUIRED IMPORTED_TARGET x11)
endif()
