# The header-only libraries of the core, from Debian's packages, as the
# interface targets vodeza_utf8cpp (libutfcpp-dev) and vodeza_fmt (libfmt-dev,
# used header-only so that no build has a library to link).
#
# A native build finds them as packages. A cross build (MinGW-w64, emscripten)
# has no packages of its own and must not search the host's /usr/include before
# its own C library, so it sees only the libraries' own folders.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(utf8cpp REQUIRED)
  find_package(fmt REQUIRED)
  add_library(vodeza_utf8cpp INTERFACE)
  target_link_libraries(vodeza_utf8cpp INTERFACE utf8cpp)
  add_library(vodeza_fmt INTERFACE)
  target_link_libraries(vodeza_fmt INTERFACE fmt::fmt-header-only)
else()
  set(host_include /usr/include)
  foreach(header utf8cpp/utf8.h fmt/format.h)
    if(NOT EXISTS ${host_include}/${header})
      message(FATAL_ERROR "${host_include}/${header} is missing: run scripts/setup")
    endif()
  endforeach()
  set(only_fmt ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${only_fmt})
  file(CREATE_LINK ${host_include}/fmt ${only_fmt}/fmt SYMBOLIC)
  add_library(vodeza_utf8cpp INTERFACE)
  target_include_directories(vodeza_utf8cpp SYSTEM INTERFACE ${host_include}/utf8cpp)
  add_library(vodeza_fmt INTERFACE)
  target_include_directories(vodeza_fmt SYSTEM INTERFACE ${only_fmt})
  target_compile_definitions(vodeza_fmt INTERFACE FMT_HEADER_ONLY=1)
endif()
