# CLI11 for a cross build: Debian's header-only CLI11 seen through a folder
# that holds it alone (cmake/CrossHeaderPackages.cmake), not the host's
# /usr/include.
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${VODEZA_HOST_HEADERS})
endif()
