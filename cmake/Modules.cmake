# crumbvale_module(<name> <folder>... [DEPS <targets>...] [PRIVATE <targets>...]
#                   [EXCLUDE <folders>...])
# A library made of every .cpp under the folders (new files are picked up at build time). A module
# whose folders hold no source yet is an interface library, so targets may depend on it already.
# DEPS reach whoever links the module; PRIVATE ones (SDL, GL) stay inside it.
#
# A module sees its own headers and those of the modules it links, nothing else, so an include
# that points up the layers does not compile. framework/ and Classes/ are include roots of their
# own; the folders under platform/ share a parent, so such a module's root is a folder of links
# in the build tree (include/engine_base/engine/base -> platform/engine/base).
function(crumbvale_module name)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS M_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(skip IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${skip}/")
  endforeach()
  set(includes "")
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  foreach(dir IN LISTS M_UNPARSED_ARGUMENTS)
    if(dir MATCHES "^platform/(.+)$")
      get_filename_component(parent ${root}/${CMAKE_MATCH_1} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${CMAKE_MATCH_1} SYMBOLIC)
      list(APPEND includes ${root})
    else()
      list(APPEND includes ${CMAKE_SOURCE_DIR}/${dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES includes)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${includes})
    target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# crumbvale_test(<name> <folder>... [DEPS <targets>...])
# One GoogleTest program per area, made of every test_*.cpp under the folders.
function(crumbvale_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS T_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CRUMBVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CRUMBVALE_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources")
  # Parameterised cases are named by index: printed values of structs would hold raw bytes.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# crumbvale_bench(<name> <sources>... [DEPS <targets>...])
function(crumbvale_bench name)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE CRUMBVALE_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/Resources")
endfunction()
