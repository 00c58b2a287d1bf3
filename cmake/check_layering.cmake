# Keeps the folder libraries layered: a folder may include only from itself
# and from folders listed before it in the top-level TEM_FOLDERS, its
# tem_library DEPS may name only such folders, and every folder it includes
# from must be reached through those DEPS (so the static libraries link in
# order). A program's folder (TEM_PROGRAM_FOLDERS) stands on shared folders
# only: it neither includes from another program's folder nor depends on
# one, whatever their order; what two programs share goes below them. The
# lists are read from TREE/CMakeLists.txt itself, so the lists the build uses
# are the lists checked.
#
#   cmake -DTREE=<source tree> -P check_layering.cmake
#
# The programs (programs/<name>.cpp, declared by tem_program(<name> DEPS ...)
# in programs/CMakeLists.txt) are checked too: each links at most one
# program's folder, includes only from folders its DEPS reach (the kit, the
# front end every program runs on, always), and none is left undeclared.
#
# Every fault is listed ("file:line: ..."), then the script fails. tests/,
# bench/, tools/ and fuzz/ sit on top and are not checked.
cmake_minimum_required(VERSION 3.25)
if(NOT TREE)
  message(FATAL_ERROR "check_layering: TREE not given")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tree_lists.cmake)
tree_list("${TREE}" TEM_FOLDERS folders check_layering)
# The programs' own folders; none when the tree names none.
tree_list("${TREE}" TEM_PROGRAM_FOLDERS program_folders)

# Whether folder and target are two different programs' folders.
function(between_programs folder target out)
  set(r FALSE)
  if(NOT folder STREQUAL target AND folder IN_LIST program_folders AND target IN_LIST program_folders)
    set(r TRUE)
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

set(faults 0)
set(checked 0)

# Position of a folder in the order, -1 when it is none of them.
function(rank_of folder out)
  list(FIND folders "${folder}" r)
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# The folder a library belongs to: the folder's own library, or one of its
# parts named <folder>_<part> (kit_numbers, kit_qt); empty for any other
# (ZLIB::ZLIB, Qt6::Gui).
function(folder_of_library lib out)
  set(r)
  if(lib IN_LIST folders)
    set(r ${lib})
  else()
    foreach(f IN LISTS folders)
      if(lib MATCHES "^${f}_[A-Za-z0-9_]+$")
        set(r ${f})
      endif()
    endforeach()
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# The number of the first line of the file that is the given line.
function(line_number file line out)
  file(READ "${file}" text)
  string(FIND "${text}" "${line}" at)
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# The folders of the libraries after DEPS in a call's arguments.
function(folders_of_deps args out)
  set(r)
  set(in_deps FALSE)
  foreach(a IN LISTS args)
    if(a STREQUAL "DEPS")
      set(in_deps TRUE)
    elseif(a MATCHES "^[A-Z]+$")
      set(in_deps FALSE)
    elseif(in_deps)
      folder_of_library(${a} f)
      if(f)
        list(APPEND r ${f})
      endif()
    endif()
  endforeach()
  set(${out} ${r} PARENT_SCOPE)
endfunction()

# DEPS of each folder's library (tem_library(<name> DEPS ...)), and the
# folders each reaches through them.
foreach(folder IN LISTS folders)
  set(deps_${folder})
  if(EXISTS "${TREE}/${folder}/CMakeLists.txt")
    file(READ "${TREE}/${folder}/CMakeLists.txt" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    if(text MATCHES "tem_library\\([ \t\r\n]*[A-Za-z0-9_]+([^)]*)\\)")
      string(REGEX REPLACE "[ \t\r\n]+" ";" args "${CMAKE_MATCH_1}")
      folders_of_deps("${args}" deps)
      list(REMOVE_ITEM deps ${folder})  # a part of its own folder
      set(deps_${folder} ${deps})
    endif()
  endif()
  # Folders come bottom first, so the lower ones' reach is known already
  # (an upward DEPS is reported below and not followed).
  set(reach_${folder} ${folder})
  list(FIND folders "${folder}" own)
  foreach(d IN LISTS deps_${folder})
    list(FIND folders "${d}" r)
    if(r LESS own)
      list(APPEND reach_${folder} ${reach_${d}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES reach_${folder})
endforeach()

foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${TREE}/${folder}")
    continue()
  endif()
  rank_of(${folder} own)

  # Includes of every source and header below the folder.
  file(GLOB_RECURSE files RELATIVE "${TREE}"
       "${TREE}/${folder}/*.h" "${TREE}/${folder}/*.hpp" "${TREE}/${folder}/*.cpp" "${TREE}/${folder}/*.c")
  list(SORT files)
  foreach(rel IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${TREE}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      rank_of(${target} r)
      between_programs(${folder} ${target} across)
      if(across)
        set(why "the folder of another program")
      elseif(r GREATER own)
        set(why "which sits above it")
      elseif(r GREATER_EQUAL 0 AND NOT target IN_LIST reach_${folder})
        set(why "which its library's DEPS do not reach")
      else()
        continue()
      endif()
      line_number("${TREE}/${rel}" "${line}" n)
      message("${rel}:${n}: ${folder}/ includes from ${target}/, ${why}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()

  # The library's DEPS: folders below this one only, and no other program's.
  foreach(d IN LISTS deps_${folder})
    rank_of(${d} r)
    between_programs(${folder} ${d} across)
    if(across)
      message("${folder}/CMakeLists.txt: ${folder} depends on ${d}, the folder of another program")
      math(EXPR faults "${faults} + 1")
    elseif(NOT r LESS own)
      message("${folder}/CMakeLists.txt: ${folder} depends on ${d}, which does not sit below it")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

# The executables of programs/.
if(EXISTS "${TREE}/programs/CMakeLists.txt")
  file(READ "${TREE}/programs/CMakeLists.txt" text)
  string(REGEX REPLACE "#[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "tem_program\\([^)]*\\)" calls "${text}")
  set(declared)
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^tem_program\\(|\\)$" "" args "${call}")
    string(STRIP "${args}" args)
    string(REGEX REPLACE "[ \t\r\n]+" ";" args "${args}")
    list(POP_FRONT args program)
    list(APPEND declared ${program})
    folders_of_deps("${args}" deps)
    set(reach kit)
    set(own)
    foreach(f IN LISTS deps)
      list(APPEND reach ${reach_${f}})
      if(f IN_LIST program_folders)
        list(APPEND own ${f})
      endif()
    endforeach()
    list(LENGTH own n_own)
    if(n_own GREATER 1)
      string(REPLACE ";" ", " names "${own}")
      message("programs/CMakeLists.txt: ${program} links the folders of ${n_own} programs (${names}), one is its own")
      math(EXPR faults "${faults} + 1")
    endif()
    if(NOT EXISTS "${TREE}/programs/${program}.cpp")
      message("programs/CMakeLists.txt: ${program} has no programs/${program}.cpp")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${TREE}/programs/${program}.cpp" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
        continue()
      endif()
      set(target "${CMAKE_MATCH_1}")
      if(NOT target IN_LIST folders OR target IN_LIST reach)
        continue()
      endif()
      if(target IN_LIST program_folders AND own)
        set(why "the folder of another program")
      else()
        set(why "which its DEPS do not reach")
      endif()
      line_number("${TREE}/programs/${program}.cpp" "${line}" n)
      message("programs/${program}.cpp:${n}: ${program} includes from ${target}/, ${why}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
  # A main without a declaration would be linked by no rule the check sees.
  file(GLOB mains RELATIVE "${TREE}/programs" "${TREE}/programs/*.cpp")
  list(SORT mains)
  foreach(m IN LISTS mains)
    string(REGEX REPLACE "\\.cpp$" "" program "${m}")
    if(NOT program IN_LIST declared)
      message("programs/${m}: no tem_program(${program} DEPS ...) in programs/CMakeLists.txt")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endif()

if(faults GREATER 0)
  message(FATAL_ERROR "check_layering: ${faults} dependencies break the layering (folder order, bottom up: ${folders}; "
                      "programs' folders: ${program_folders})")
endif()
message(STATUS "check_layering: ${checked} files keep the folder order")
