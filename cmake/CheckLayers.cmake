# Checks that the player's sources keep to their layers (docs/ARCHITECTURE.md):
#   cmake -DSOURCE_DIR=<dir holding src/> [-DWIDGETS_DIR=<Qt's QtWidgets include dir>] -P CheckLayers.cmake
# - a file includes project headers of its own layer or the layers below it only;
# - the subsystems include none of each other's headers (each is a library of its own);
# - support, script, platform, the subsystems, data and the interpreter include no Qt Widgets
#   header;
# - the interpreter draws through the draw target, so it names no QPainter.
# Every folder of src/ must have a layer. The known exceptions below are the cuts still to be
# made; one that no longer occurs fails the check too, so the list stays true.
# The libraries (CMakeLists.txt: one per layer, one per subsystem) enforce the same order when
# linking (tests/layers); this check keeps the headers in order too, which the link cannot see.
cmake_minimum_required(VERSION 3.25)

# The layers from the bottom up; a folder's number is its layer.
set(layer_of_support 0)      # checked access, conversions, files, memory budget, text helpers
set(layer_of_script 1)       # command and function codes, the parameter reader, numbers, text compare
set(layer_of_platform 2)     # dialog seam and tools, automation log, event edge, quit request, confinement
set(layer_of_sprites 3)      # the subsystems and their commands
set(layer_of_media 3)
set(layer_of_net 3)
set(layer_of_data 4)         # game tables, script records, the data file reader
set(layer_of_interpreter 5)  # ExecuteScript, expressions, functions, methods, command handlers
set(layer_of_dialogs 6)      # the shell
set(layer_of_window 6)
set(layer_of_app 6)
set(QM_SEPARATE_FOLDERS sprites media net)
set(QM_NO_WIDGETS_FOLDERS support script platform sprites media net data interpreter)

# file>included header: upward includes not yet cut (none).
set(QM_KNOWN_UPWARD)
# Interpreter files that still name the painter (none: paint scripts' surface is opaque there).
set(QM_KNOWN_PAINTER)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

set(problems "")
set(seen_upward "")
set(seen_painter "")

file(GLOB folders RELATIVE ${SOURCE_DIR}/src LIST_DIRECTORIES true ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${folder} AND NOT DEFINED layer_of_${folder})
    string(APPEND problems "src/${folder} has no layer: add it to the layer table\n")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(SORT sources)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT DEFINED layer_of_${folder})
    continue()
  endif()
  set(own ${layer_of_${folder}})
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]+\"(([^/\"]+)/[^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      set(target ${CMAKE_MATCH_2})
      if(NOT target STREQUAL folder AND folder IN_LIST QM_SEPARATE_FOLDERS
         AND target IN_LIST QM_SEPARATE_FOLDERS)
        string(APPEND problems "src/${source} includes ${header}: ${folder} does not use ${target}\n")
      elseif(DEFINED layer_of_${target} AND layer_of_${target} GREATER own)
        if("${source}>${header}" IN_LIST QM_KNOWN_UPWARD)
          list(APPEND seen_upward "${source}>${header}")
        else()
          string(APPEND problems
            "src/${source} includes ${header}: ${folder} is below ${target}\n")
        endif()
      endif()
    elseif(WIDGETS_DIR AND line MATCHES "#[ \t]*include[ \t]+<(Q[A-Za-z0-9]+)>"
           AND folder IN_LIST QM_NO_WIDGETS_FOLDERS)
      if(EXISTS ${WIDGETS_DIR}/${CMAKE_MATCH_1})
        string(APPEND problems
          "src/${source} includes <${CMAKE_MATCH_1}>: ${folder} does not use Qt Widgets\n")
      endif()
    endif()
  endforeach()
  if(folder STREQUAL "interpreter")
    file(STRINGS ${SOURCE_DIR}/src/${source} painter REGEX "QPainter")
    if(painter)
      if(source IN_LIST QM_KNOWN_PAINTER)
        list(APPEND seen_painter ${source})
      else()
        string(APPEND problems
          "src/${source} names QPainter: the interpreter draws through the draw target\n")
      endif()
    endif()
  endif()
endforeach()

foreach(known IN LISTS QM_KNOWN_UPWARD)
  if(NOT known IN_LIST seen_upward)
    string(APPEND problems "known upward include ${known} no longer occurs: remove it from the list\n")
  endif()
endforeach()
foreach(known IN LISTS QM_KNOWN_PAINTER)
  if(NOT known IN_LIST seen_painter)
    string(APPEND problems "src/${known} no longer names QPainter: remove it from the list\n")
  endif()
endforeach()

if(problems)
  # NOTICE prints the lines as they are (FATAL_ERROR would re-wrap them).
  message(NOTICE "${problems}")
  message(FATAL_ERROR "Layer check failed")
endif()
list(LENGTH sources count)
message(STATUS "Layer check: ${count} files keep to their layers")
