# Checks that every include in the tree points down the layers; CTest runs it as
# layers.IncludesPointDown. Run by hand with: cmake -DSOURCE_DIR=<checkout> -P cmake/CheckLayers.cmake
#
# Layers, by folder, and the layers each may include (its own among them):
#   engine     platform/engine             engine
#   backend    platform/backend            engine backend
#   harness    platform/backend/testing    engine backend harness
#   host       platform/host               engine host
#   host_jni   platform/host/jni           engine host host_jni
#   framework  framework                   engine host framework
#   game       Classes                     engine host framework game
#   app        apps                        everything but host_jni
# Tests, benchmarks, fuzz programs and tools stand on the layer they exercise, plus the test
# harness (which brings the backend) and the test support files:
#   tests/engine, tests/backend        engine backend harness
#   tests/host                         + host, host_jni, and the framework (the JVM tests drive the
#                                      framework's bridge through the JNI host)
#   tests/framework                    + host framework
#   tests/game                         + game
#   tests/desktop, bench, fuzz, tools  what the program links: everything
# SDL and GL (GLES2, EGL, KHR) headers belong to platform/backend and its tests, and to the
# benchmarks (which measure us against SDL's own renderer); JNI headers to platform/host and its
# tests. The build keeps SDL and JNI out of every target that does not link them as well, but
# GL's headers sit in the system folder, so only this check keeps them out.
#
# A quoted include is looked up beside the including file first, then in the include roots
# (platform, framework, Classes, apps/desktop); one found nowhere counts as a system header.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
endif()

set(roots platform framework Classes apps/desktop)

# layer_of(<var> <path relative to SOURCE_DIR>): the layer a file belongs to, "" when none.
function(layer_of var path)
  set(layer "")
  if(path MATCHES "^platform/engine/")
    set(layer engine)
  elseif(path MATCHES "^platform/backend/testing/")
    set(layer harness)
  elseif(path MATCHES "^platform/backend/")
    set(layer backend)
  elseif(path MATCHES "^platform/host/jni/")
    set(layer host_jni)
  elseif(path MATCHES "^platform/host/")
    set(layer host)
  elseif(path MATCHES "^framework/")
    set(layer framework)
  elseif(path MATCHES "^Classes/")
    set(layer game)
  elseif(path MATCHES "^apps/")
    set(layer app)
  elseif(path MATCHES "^tests/(engine|backend)/")
    set(layer test_engine)
  elseif(path MATCHES "^tests/host/")
    set(layer test_host)
  elseif(path MATCHES "^tests/framework/")
    set(layer test_framework)
  elseif(path MATCHES "^tests/game/")
    set(layer test_game)
  elseif(path MATCHES "^(tests|bench|fuzz|tools)/")
    set(layer test_app)
  endif()
  set(${var} ${layer} PARENT_SCOPE)
endfunction()

set(allowed_engine engine)
set(allowed_backend engine backend)
set(allowed_harness engine backend harness)
set(allowed_host engine host)
set(allowed_host_jni engine host host_jni)
set(allowed_framework engine host framework)
set(allowed_game engine host framework game)
set(allowed_app engine backend harness host framework game app)
set(allowed_test_engine engine backend harness test)
set(allowed_test_host ${allowed_test_engine} host host_jni framework)
set(allowed_test_framework ${allowed_test_engine} host framework)
set(allowed_test_game ${allowed_test_framework} game)
set(allowed_test_app ${allowed_test_game} app host_jni)

# Which folders may name a machine header: SDL, GL, JNI.
set(machine_SDL "^(platform/backend|tests/backend|bench)/")
set(machine_GL "^(platform/backend|tests/backend|bench)/")
set(machine_JNI "^(platform/host|tests/host)/")

function(machine_of var header)
  set(kind "")
  if(header MATCHES "^SDL2?[/_.]")
    set(kind SDL)
  elseif(header MATCHES "^(GLES[0-9]*|EGL|KHR|GL)/")
    set(kind GL)
  elseif(header MATCHES "^jni(_md)?\\.h$")
    set(kind JNI)
  endif()
  set(${var} ${kind} PARENT_SCOPE)
endfunction()

set(sources "")
foreach(folder IN ITEMS platform framework Classes apps tests bench fuzz tools)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp
       ${SOURCE_DIR}/${folder}/*.c ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()

set(faults 0)
foreach(file IN LISTS sources)
  file(RELATIVE_PATH path ${SOURCE_DIR} ${file})
  layer_of(layer ${path})
  if(NOT layer)
    continue()
  endif()
  get_filename_component(here ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quote ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    set(target "")
    if(quote STREQUAL "\"")
      foreach(base IN ITEMS ${here} ${roots})
        if(NOT IS_ABSOLUTE ${base})
          set(base ${SOURCE_DIR}/${base})
        endif()
        if(EXISTS ${base}/${header} AND NOT IS_DIRECTORY ${base}/${header})
          get_filename_component(target ${base}/${header} REALPATH)
          break()
        endif()
      endforeach()
    endif()
    if(target)
      file(RELATIVE_PATH target_path ${SOURCE_DIR} ${target})
      layer_of(target_layer ${target_path})
      if(target_path MATCHES "^(tests|bench|fuzz|tools)/")
        set(target_layer test)
      endif()
      if(target_layer AND NOT target_layer IN_LIST allowed_${layer})
        message("${path}: includes ${header}, a header of the ${target_layer} layer above it")
        math(EXPR faults "${faults} + 1")
      endif()
    else()
      machine_of(kind ${header})
      if(kind AND NOT path MATCHES "${machine_${kind}}")
        string(REGEX REPLACE "^\\^\\(|\\)/$" "" where "${machine_${kind}}")
        string(REPLACE "|" ", " where "${where}")
        message("${path}: includes <${header}>; ${kind} is for ${where} only")
        math(EXPR faults "${faults} + 1")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) point up the layers or reach the machine")
endif()
message("every include of ${count} files points down the layers")
