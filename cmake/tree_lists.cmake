# The lists a tree's top-level CMakeLists.txt sets (set(NAME a b c), comments
# allowed), for the checks that read them: the lists the build uses are the
# lists checked.
#
#   tree_list(<tree> <NAME> <out> [<checker>])  the entries, empty when the
#   tree sets none; with a checker's name, a tree without them stops it
function(tree_list tree name out)
  file(READ "${tree}/CMakeLists.txt" top)
  set(r)
  if(top MATCHES "set\\(${name}([^)]*)\\)")
    string(REGEX REPLACE "#[^\n]*" "" r "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" r "${r}")
    list(FILTER r EXCLUDE REGEX "^$")
  endif()
  if(ARGC GREATER 3 AND NOT r)
    message(FATAL_ERROR "${ARGV3}: no set(${name} ...) in ${tree}/CMakeLists.txt")
  endif()
  set(${out} ${r} PARENT_SCOPE)
endfunction()
