# The format and static checks (SourceChecks.cmake) as targets and tests:
#   cmake --build build --target format        formats every C and C++ file of the kit
#   cmake --build build --target format_check  checks the changed files' format
#   cmake --build build --target tidy          runs clang-tidy on the changed sources
# and the tests format_check and tidy (label checks).
find_package(Git REQUIRED)
find_program(CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
find_program(CLANG_TIDY NAMES clang-tidy clang-tidy-14 REQUIRED)
find_program(RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy-14 REQUIRED)

foreach(mode format format_check tidy)
  set(command ${CMAKE_COMMAND} -DMODE=${mode} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DBUILD_DIR=${CMAKE_BINARY_DIR} -DGIT=${GIT_EXECUTABLE} -DCLANG_FORMAT=${CLANG_FORMAT}
    -DCLANG_TIDY=${CLANG_TIDY} -DRUN_CLANG_TIDY=${RUN_CLANG_TIDY}
    -P ${CMAKE_CURRENT_LIST_DIR}/SourceChecks.cmake)
  add_custom_target(${mode} COMMAND ${command} USES_TERMINAL VERBATIM)
  if(NOT mode STREQUAL "format")
    add_test(NAME ${mode} COMMAND ${command})
    set_tests_properties(${mode} PROPERTIES LABELS checks)
  endif()
endforeach()
