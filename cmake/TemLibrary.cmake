# One static library per folder. Sources are globbed so that adding a file
# to a folder needs no edit of a shared list.
# EXCLUDE names sources (relative to the folder) built into a library of
# their own instead.
#   tem_library(NAME [DEPS lib ...] [SUBDIRS dir ...] [EXCLUDE file ...])
function(tem_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBDIRS;EXCLUDE" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
  foreach(x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  # No library builds while the folders break their order.
  if(TARGET layering)
    add_dependencies(${name} layering)
  endif()
endfunction()

# One GoogleTest binary per folder of tests/: test_<folder>. Its tests carry
# the folder's LABELS (unit, program, qt, slow), so `ctest -L unit` runs the
# fast library tests alone.
function(tem_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_link_libraries(test_${folder} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${folder} PRIVATE
    TEM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    TEM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TEM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${folder}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
  if("unit" IN_LIST ARG_LABELS AND TARGET unit_tests)
    add_dependencies(unit_tests test_${folder})
  endif()
endfunction()

# Every folder library defined so far, top first (for programs, tools, benches).
function(tem_all_libraries out)
  set(libs)
  foreach(dir IN LISTS TEM_FOLDERS)
    if(TARGET ${dir})
      list(PREPEND libs ${dir})
    endif()
  endforeach()
  if(TARGET kit_qt)
    list(PREPEND libs kit_qt)
  endif()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# One executable per source file of the calling folder, linked to every
# library, logging through the kit from the start as the programs do.
function(tem_executables_per_file prefix)
  cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
  tem_all_libraries(libs)
  if(TARGET screen_at_start)
    list(APPEND libs screen_at_start)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(src IN LISTS srcs)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${prefix}${stem} ${src})
    target_link_libraries(${prefix}${stem} PRIVATE ${libs} ${ARG_EXTRA})
  endforeach()
endfunction()

# A program: programs/<name>.cpp linked with the folder libraries it stands
# on (its own folder, whose DEPS bring the shared ones) and the Qt front end
# it runs on. cmake/check_layering.cmake reads these lines: a program's
# includes must be reached through its DEPS, and it links no other
# program's folder.
#   tem_program(NAME DEPS folder ...)
function(tem_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(TARGET kit_qt)
    target_link_libraries(${name} PRIVATE kit_qt)
  endif()
endfunction()
