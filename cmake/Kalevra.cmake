# Warnings for every target of the project. Missing field initializers stay off:
# aggregates set in part, the rest left at their defaults, are a habit of ours.
# CI asks for -Werror (KALEVRA_WERROR=ON); a newcomer's build does not, so a newer
# compiler's new warning never stops a school from building.
option(KALEVRA_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
if(KALEVRA_WERROR)
  add_compile_options(-Werror)
endif()

# kalevra_library(<target> [SOURCES extra...] [LIBS libs...])
# A static library of every .cpp/.h in the calling folder (main.cpp left out),
# includes rooted at the top of the tree: #include "platform/db/table.h".
function(kalevra_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs AND NOT ARG_SOURCES)
    message(STATUS "${target}: no sources yet")
    return()
  endif()
  add_library(${target} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# Seconds CTest gives one test executable; the sanitizer build needs longer.
set(KALEVRA_TEST_TIMEOUT 600 CACHE STRING "Seconds CTest allows each test executable")

# kalevra_test(<name> SOURCES files... [LIBS libs...])
# A Qt Test executable run by CTest without a display.
function(kalevra_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KALEVRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      TIMEOUT ${KALEVRA_TEST_TIMEOUT})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(kalevra_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kalevra_uses_workbook_helper(<target>): the target reads workbooks through the
# helper program of this build, whose path it gets as KALEVRA_WORKBOOK_HELPER.
function(kalevra_uses_workbook_helper name)
  add_dependencies(${name} kalevra-workbook)
  target_compile_definitions(${name} PRIVATE KALEVRA_WORKBOOK_HELPER="$<TARGET_FILE:kalevra-workbook>")
endfunction()
