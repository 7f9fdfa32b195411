# Test tooling shared by every test directory.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_jar(JUNIT5_API_JAR NAMES junit-jupiter-api PATHS /usr/share/java REQUIRED)
find_jar(JUNIT5_PARAMS_JAR NAMES junit-jupiter-params PATHS /usr/share/java REQUIRED)
find_jar(JUNIT5_CONSOLE_JAR NAMES junit-platform-console-standalone PATHS /usr/share/java REQUIRED)
# The JDBC drivers of the database stores' tests. Debian's SQLite driver loads its native part
# from the system's JNI folder, which a library path of the tests' own must name too.
find_jar(SQLITE_JDBC_JAR NAMES sqlite-jdbc xerial-sqlite-jdbc PATHS /usr/share/java REQUIRED)
find_jar(POSTGRESQL_JDBC_JAR NAMES postgresql PATHS /usr/share/java REQUIRED)
find_library(SQLITE_JDBC_NATIVE NAMES sqlitejdbc
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/jni REQUIRED)
cmake_path(GET SQLITE_JDBC_NATIVE PARENT_PATH SQLITE_JDBC_NATIVE_DIR)

# -Xcheck:jni prints its findings on standard output; any of them fails the test.
set(JNI_CHECK_FAILURES
    "WARNING in native method|WARNING: JNI local refs|FATAL ERROR in native method")

set(SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
set(SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-java.supp")

# jvm_test(name [TARGET program] [ARGS ...] [CLASSPATH path...] [ENVIRONMENT ...]): a GoogleTest
# program that embeds a JVM under -Xcheck:jni (the program is the target named like the test
# unless TARGET says otherwise). The class path reaches the JVM through CLASSPATH.
function(jvm_test name)
  cmake_parse_arguments(ARG "" "TARGET" "ARGS;CLASSPATH;ENVIRONMENT" ${ARGN})
  if(NOT ARG_TARGET)
    set(ARG_TARGET ${name})
  endif()
  list(JOIN ARG_CLASSPATH ":" _cp)
  add_test(NAME ${name} COMMAND ${ARG_TARGET} ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${JNI_CHECK_FAILURES}")
  if(_cp)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "CLASSPATH=${_cp}")
  endif()
  if(ARG_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
endfunction()

# junit_test(NAME CLASSPATH jars... PACKAGE pkg [LIBRARY_PATH dir] [JVM_OPTIONS ...]
#            [SECOND_JVM [SECOND_JVM_JARS jars...]] [ENVIRONMENT ...]):
# a JUnit 5 suite run by the console launcher under -Xcheck:jni. The class path is scanned
# for tests, since jars made by add_jar hold no directory entries to select a package by.
# SECOND_JVM: the suite starts JVMs of its own, which take the same java, class path (and the
# SECOND_JVM_JARS) and library path from test.java, test.classpath and test.librarypath.
function(junit_test name)
  cmake_parse_arguments(ARG "SECOND_JVM" "PACKAGE;LIBRARY_PATH"
    "CLASSPATH;ENVIRONMENT;JVM_OPTIONS;SECOND_JVM_JARS" ${ARGN})
  list(JOIN ARG_CLASSPATH ":" _cp)
  set(_libpath "")
  if(ARG_LIBRARY_PATH)
    set(_libpath "-Djava.library.path=${ARG_LIBRARY_PATH}")
  endif()
  set(_second_jvm "")
  if(ARG_SECOND_JVM)
    list(JOIN ARG_SECOND_JVM_JARS ":" _second_jars)
    set(_second_cp ${_cp})
    if(_second_jars)
      string(APPEND _second_cp ":${_second_jars}")
    endif()
    set(_second_jvm "-Dtest.java=${Java_JAVA_EXECUTABLE}" "-Dtest.classpath=${_second_cp}"
      "-Dtest.librarypath=${ARG_LIBRARY_PATH}")
  endif()
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${_libpath} ${_second_jvm} ${ARG_JVM_OPTIONS}
      -jar ${JUNIT5_CONSOLE_JAR} --disable-banner --disable-ansi-colors --details=tree
      --fail-if-no-tests --class-path ${_cp} --scan-class-path --include-package ${ARG_PACKAGE})
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${JNI_CHECK_FAILURES}")
  if(ARG_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
endfunction()

# java_run_target(NAME MAIN class CLASSPATH jars... [LIBRARY_PATH dirs...] [JVM_OPTIONS ...]
#                 [ENVIRONMENT var=value...] [ARGS ...] DEPENDS targets...):
# a target that runs a Java program of the build by hand, such as a benchmark.
function(java_run_target name)
  cmake_parse_arguments(ARG "" "MAIN" "CLASSPATH;LIBRARY_PATH;JVM_OPTIONS;ENVIRONMENT;ARGS;DEPENDS"
    ${ARGN})
  list(JOIN ARG_CLASSPATH ":" _cp)
  list(JOIN ARG_LIBRARY_PATH ":" _libpath)
  set(_env "")
  if(ARG_ENVIRONMENT)
    set(_env ${CMAKE_COMMAND} -E env ${ARG_ENVIRONMENT})
  endif()
  add_custom_target(${name}
    COMMAND ${_env} ${Java_JAVA_EXECUTABLE} ${ARG_JVM_OPTIONS} -Djava.library.path=${_libpath}
      -cp ${_cp} ${ARG_MAIN} ${ARG_ARGS}
    DEPENDS ${ARG_DEPENDS}
    USES_TERMINAL)
endfunction()

# postgres_fixture(<fixture>): CTest fixture <fixture>, a PostgreSQL of its own started before
# the tests that require it and stopped after them, even when they fail. Sets <fixture>_STATE
# to the folder where the tests find its JDBC url, user and password.
function(postgres_fixture fixture)
  set(state ${CMAKE_CURRENT_BINARY_DIR}/${fixture})
  set(script ${CMAKE_SOURCE_DIR}/tests/support/postgres_fixture.sh)
  add_test(NAME ${fixture}_start COMMAND ${script} start ${state})
  add_test(NAME ${fixture}_stop COMMAND ${script} stop ${state})
  set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 120)
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 120)
  set(${fixture}_STATE ${state} PARENT_SCOPE)
endfunction()
