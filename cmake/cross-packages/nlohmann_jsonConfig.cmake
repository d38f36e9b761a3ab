# nlohmann-json for a cross build: Debian's header-only library seen through a
# folder that holds it alone (cmake/CrossHeaderPackages.cmake).
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${VODEZA_HOST_HEADERS})
endif()
