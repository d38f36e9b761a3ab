# The header-only packages of vodeza-cli (CLI11) for a cross
# build, which has no packages of its own and must not search the host's
# /usr/include before its own C library: its folder is linked into one
# folder of the build, and find_package finds the small package file of
# cmake/cross-packages, which points there.
set(VODEZA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-packages)
file(MAKE_DIRECTORY ${VODEZA_HOST_HEADERS})
foreach(folder CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${VODEZA_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
set(CLI11_DIR ${PROJECT_SOURCE_DIR}/cmake/cross-packages CACHE PATH "" FORCE)
