# cmake -P: the tests of an installed kit.
#   -DMODE=install    installs the build BUILD_DIR into PREFIX (emptied first)
#   -DMODE=package    builds and runs the installed example job as an outside project that
#                     finds the kit with find_package(BRXKit), in PREFIX only
#   -DMODE=pkgconfig  compiles and runs the installed example job with the compiler flags that
#                     pkg-config gives for BRXZMC from PREFIX only
#   -DMODE=java       compiles JAVA_PROGRAM against the installed rfcbridge.jar and runs it with
#                     the installed jar and libraries only (-DJAVAC, -DJAVA, -DJAVA_DIR)
# Each also takes -DWORK_DIR, -DEXAMPLE_DIR (relative to PREFIX), -DC_COMPILER,
# -DGENERATOR, -DKIT_SOURCE_DIR, -DKIT_BUILD_DIR; pkgconfig -DPKG_CONFIG and -DLIBDIR (relative to PREFIX).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  message("${output}")
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${result}): ${command}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

# The example job prints the order and its reply in their XML form.
function(check_example_output)
  if(NOT run_output MATCHES "Order:\n<ZyrelMessage>.*Reply:\n<ZyrelMessage>")
    message(FATAL_ERROR "the example job did not print the order and its reply")
  endif()
endfunction()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
  return()
endif()

# Nothing from the environment may point the example job at another kit or class path.
unset(ENV{CLASSPATH})
unset(ENV{CMAKE_PREFIX_PATH})
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{LD_LIBRARY_PATH})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(example ${PREFIX}/${EXAMPLE_DIR})

if(MODE STREQUAL "package")
  run(${CMAKE_COMMAND} -S ${example} -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF)
  run(${CMAKE_COMMAND} --build ${WORK_DIR})
  file(GLOB_RECURSE build_files ${WORK_DIR}/*.ninja ${WORK_DIR}/Makefile ${WORK_DIR}/*.make)
  foreach(file IN LISTS build_files)
    file(READ ${file} text)
    string(REPLACE "${KIT_BUILD_DIR}/" "" text "${text}")
    string(FIND "${text}" "${KIT_SOURCE_DIR}/" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${file} refers to the kit's source tree ${KIT_SOURCE_DIR}")
    endif()
  endforeach()
  run(${WORK_DIR}/message_example)
  check_example_output()
  run(${WORK_DIR}/xml_example)
  run(${WORK_DIR}/bod_example)
elseif(MODE STREQUAL "pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
  run(${PKG_CONFIG} --cflags --libs BRXZMC)
  string(STRIP "${run_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${PKG_CONFIG} --variable=libdir BRXZMC)
  string(STRIP "${run_output}" libdir)
  run(${C_COMPILER} ${example}/message_example.c ${flags} -Wl,-rpath,${libdir}
    -o ${WORK_DIR}/message_example)
  run(${WORK_DIR}/message_example)
  check_example_output()
elseif(MODE STREQUAL "java")
  set(jar ${PREFIX}/${JAVA_DIR}/rfcbridge.jar)
  run(${JAVAC} --release 17 -cp ${jar} -d ${WORK_DIR} ${JAVA_PROGRAM})
  cmake_path(GET JAVA_PROGRAM STEM main_class)
  run(${JAVA} -Xcheck:jni -cp ${jar}:${WORK_DIR} -Djava.library.path=${PREFIX}/${LIBDIR}
    ${main_class})
  if(NOT run_output MATCHES "AMOUNT -0*12\\.50")
    message(FATAL_ERROR "the packed decimal did not come back through the installed bridge")
  endif()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
