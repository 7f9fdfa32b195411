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

# junit_test(NAME CLASSPATH jars... PACKAGE pkg [LIBRARY_PATH dir] [ENVIRONMENT ...]):
# a JUnit 5 suite run by the console launcher under -Xcheck:jni. The class path is scanned
# for tests, since jars made by add_jar hold no directory entries to select a package by.
function(junit_test name)
  cmake_parse_arguments(ARG "" "PACKAGE;LIBRARY_PATH" "CLASSPATH;ENVIRONMENT;JVM_OPTIONS" ${ARGN})
  list(JOIN ARG_CLASSPATH ":" _cp)
  set(_libpath "")
  if(ARG_LIBRARY_PATH)
    set(_libpath "-Djava.library.path=${ARG_LIBRARY_PATH}")
  endif()
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni ${_libpath} ${ARG_JVM_OPTIONS}
      -jar ${JUNIT5_CONSOLE_JAR} --disable-banner --disable-ansi-colors --details=tree
      --fail-if-no-tests --class-path ${_cp} --scan-class-path --include-package ${ARG_PACKAGE})
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${JNI_CHECK_FAILURES}")
  if(ARG_ENVIRONMENT)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${ARG_ENVIRONMENT})
  endif()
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
