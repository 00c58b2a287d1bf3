# Keeps the ending of a run, the "ERROR" box, the log and the error file at
# the programs' level: no source below the programs' folders (TEM_FOLDERS
# without the kit and without TEM_PROGRAM_FOLDERS, read from
# TREE/CMakeLists.txt as the layering check reads them) calls logerr,
# logerr_screen, logerr_file, logtext, logtext_file, logtext_screen,
# stop_program or an exit of the process, or writes the shared message
# buffer sError. A library returns its status and hands its messages
# (log_file::message, each saying what it is for) to its caller's
# report_to; the program decides what is shown, logged or filed and ends
# the run with stop_program, which throws to its main.
#
#   cmake -DTREE=<source tree> -P check_errors.cmake
#
# The log, the program's end and the screen they work on are that mechanism
# and may: TEM_ERRORS_MECHANISM in TREE/CMakeLists.txt names those files.
# TEM_ERRORS_PENDING names the files and folders still to be converted; each
# entry is a path relative to TREE, a folder ending in "/" meaning all below
# it. Every fault is listed ("file:line: ..."), then the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT TREE)
  message(FATAL_ERROR "check_errors: TREE not given")
endif()
get_filename_component(TREE "${TREE}" ABSOLUTE)

include(${CMAKE_CURRENT_LIST_DIR}/tree_lists.cmake)
tree_list("${TREE}" TEM_FOLDERS folders check_errors)
tree_list("${TREE}" TEM_PROGRAM_FOLDERS program_folders)
tree_list("${TREE}" TEM_ERRORS_MECHANISM mechanism)
tree_list("${TREE}" TEM_ERRORS_PENDING pending)

# Whether a file is the mechanism or not converted yet.
function(excused rel out)
  set(r FALSE)
  foreach(p IN LISTS mechanism pending)
    if(rel STREQUAL p)
      set(r TRUE)
    elseif(p MATCHES "/$")
      string(LENGTH "${p}" n)
      string(SUBSTRING "${rel}" 0 ${n} head)
      if(head STREQUAL p)
        set(r TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

set(calls "logerr|logerr_screen|logerr_file|logtext|logtext_file|logtext_screen|stop_program|exit|_exit|_Exit|quick_exit|abort|terminate")
# A write into the buffer, its brackets already blanked: "sError 0  = ...",
# "sError i  += ..."; a comparison ("==") is no write.
set(buffer_write "(^|[^A-Za-z0-9_])sError[ \t]+[A-Za-z0-9_+*/ \t-]*[ \t][+]?=([^=]|$)")
set(faults 0)
foreach(folder IN LISTS folders)
  if(folder STREQUAL "kit" OR folder IN_LIST program_folders OR NOT IS_DIRECTORY "${TREE}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${TREE}"
       "${TREE}/${folder}/*.h" "${TREE}/${folder}/*.hpp" "${TREE}/${folder}/*.cpp" "${TREE}/${folder}/*.c")
  list(SORT files)
  foreach(rel IN LISTS files)
    excused("${rel}" skip)
    if(skip)
      continue()
    endif()
    # One list element a line: what would split or join elements goes first.
    file(READ "${TREE}/${rel}" text)
    string(REGEX REPLACE "[][;\\]" " " text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(code MATCHES "(^|[^A-Za-z0-9_])(${calls})[ \t]*\\(")
        message("${rel}:${n}: ${folder}/ calls ${CMAKE_MATCH_2}: a library returns its status and messages to the program")
        math(EXPR faults "${faults} + 1")
      elseif(code MATCHES "${buffer_write}")
        message("${rel}:${n}: ${folder}/ writes sError: a library hands its message to the caller's report_to")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "check_errors: ${faults} fault(s)")
endif()
