# The layers each layer may include besides itself; dependencies only point
# downwards. Each layer compiles against an include root of its own, a folder
# in the build tree holding links to src/<layer> for itself and these layers
# only, so that an upward include fails the build.
set(BREVAN_SEES_rtl "")
set(BREVAN_SEES_pascal rtl)
set(BREVAN_SEES_XALDAC rtl)
set(BREVAN_SEES_XalTranslate rtl)
set(BREVAN_SEES_AppCommon rtl pascal XALDAC XalTranslate)
set(BREVAN_SEES_app ${BREVAN_SEES_AppCommon} AppCommon)
set(BREVAN_SEES_query ${BREVAN_SEES_app} app)
set(BREVAN_SEES_export ${BREVAN_SEES_query} query)
set(BREVAN_SEES_etl ${BREVAN_SEES_export} export)
set(BREVAN_SEES_ui ${BREVAN_SEES_etl} etl)
# Start-up knows every layer.
set(BREVAN_SEES_startup ${BREVAN_SEES_ui} ui)

# brevan_include_root(<layer> <out-var>)
# Makes the include root of layer and returns its folder.
function(brevan_include_root layer out_var)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${layer})
  file(MAKE_DIRECTORY ${root})
  foreach(seen IN LISTS BREVAN_SEES_${layer} ITEMS ${layer})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${seen} AND NOT EXISTS ${root}/${seen})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${seen} ${root}/${seen} SYMBOLIC)
    endif()
  endforeach()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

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
  brevan_include_root(${name} root)
  target_include_directories(brevan_${name} PUBLIC ${root})
  target_link_libraries(brevan_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()
