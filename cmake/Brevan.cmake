# brevan_layer(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Builds every .cpp of the calling folder (but Startup.cpp) into the static library brevan_<name>.
# Headers are included by folder: #include "rtl/StrUtils.h".
function(brevan_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Start-up is linked separately, above every layer.
  list(FILTER sources EXCLUDE REGEX "/Startup\\.cpp$")
  if(NOT sources)
    message(STATUS "brevan_${name}: no sources yet, skipped")
    return()
  endif()
  add_library(brevan_${name} STATIC ${sources})
  target_include_directories(brevan_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(brevan_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
