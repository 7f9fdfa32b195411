# cmake -P: the tests of an installed kit.
#   -DMODE=install    installs the build BUILD_DIR into PREFIX (emptied first)
#   -DMODE=package    builds and runs the installed example job as an outside project that
#                     finds the kit with find_package(BRXKit), in PREFIX only
#   -DMODE=pkgconfig  compiles and runs the installed example job with the compiler flags that
#                     pkg-config gives for BRXZMC from PREFIX only
#   -DMODE=java       compiles JAVA_PROGRAM against the installed rfcbridge.jar and runs it with
#                     the installed jar and libraries only (-DJAVAC, -DJAVA, -DJAVA_DIR)
#   -DMODE=components finds the package with COMPONENTS (-DCOMPONENTS=<name|name...>, every
#                     library) and with names the kit lacks, required and optional
#   -DMODE=maven      builds MAVEN_PROJECT offline with Maven (-DMVN), its dependencies from the
#                     installed kit's Maven repository (-DMAVEN_DIR, -DMAVEN_GROUP, -DVERSION), and
#                     runs it with the jars Maven resolved and the installed libraries (-DJAVA)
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
elseif(MODE STREQUAL "components")
  string(REPLACE "|" " " every_component "${COMPONENTS}")
  # Arguments of find_package after the name, and what the configure prints then.
  set(cases
    "REQUIRED COMPONENTS ${every_component}" "found 1, XMLIC TRUE, NoSuchLibrary "
    "REQUIRED COMPONENTS XMLIC NoSuchLibrary"
      "CMake Error.*has no component NoSuchLibrary.*its components are: ${every_component}"
    "REQUIRED COMPONENTS XMLIC OPTIONAL_COMPONENTS NoSuchLibrary"
      "optional component NoSuchLibrary is not in the kit.*found 1, XMLIC TRUE, NoSuchLibrary FALSE"
    "COMPONENTS NoSuchLibrary" "CMake Warning.*has no component NoSuchLibrary.*found 0")
  set(index 0)
  while(cases)
    list(POP_FRONT cases arguments expected)
    set(project ${WORK_DIR}/case${index})
    math(EXPR index "${index} + 1")
    file(WRITE ${project}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(components LANGUAGES C)
find_package(BRXKit 1 CONFIG ${arguments})
message(\"found \${BRXKit_FOUND}, XMLIC \${BRXKit_XMLIC_FOUND}, NoSuchLibrary \${BRXKit_NoSuchLibrary_FOUND}\")
if(BRXKit_FOUND)
  foreach(component IN LISTS BRXKit_FIND_COMPONENTS)
    if(BRXKit_\${component}_FOUND AND NOT TARGET BRXKit::\${component})
      message(FATAL_ERROR \"component \${component} found without its target\")
    endif()
  endforeach()
endif()
")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${project}/build -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${PREFIX}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REGEX REPLACE "[ \t\n]+" " " flat "${output}")
    if(NOT flat MATCHES "${expected}")
      message(FATAL_ERROR "find_package(BRXKit ${arguments}) did not say \"${expected}\":\n${output}")
    endif()
    message(STATUS "find_package(BRXKit ${arguments}): exit ${result}, as expected")
  endwhile()
elseif(MODE STREQUAL "maven")
  # Debian's Maven repository as the local one (linked, not copied), the installed kit's as the
  # only remote one, and the plugin versions that Debian ships.
  set(local_repository ${WORK_DIR}/m2)
  file(MAKE_DIRECTORY ${local_repository})
  run(cp -rs /usr/share/maven-repo/. ${local_repository}/)
  file(WRITE ${WORK_DIR}/settings.xml "<settings><localRepository>${local_repository}</localRepository><offline>true</offline></settings>\n")
  foreach(plugin compiler resources)
    file(GLOB plugin_jar /usr/share/maven-repo/org/apache/maven/plugins/maven-${plugin}-plugin/*/*.jar)
    if(NOT plugin_jar)
      message(FATAL_ERROR "Debian's maven-${plugin}-plugin is missing: run scripts/install-packages.sh")
    endif()
    list(GET plugin_jar 0 plugin_jar)
    cmake_path(GET plugin_jar PARENT_PATH plugin_dir)
    string(TOUPPER ${plugin} name)
    cmake_path(GET plugin_dir FILENAME ${name}_PLUGIN_VERSION)
  endforeach()
  set(KIT_REPOSITORY_URL file://${PREFIX}/${MAVEN_DIR})
  set(GROUP ${MAVEN_GROUP})
  file(COPY ${MAVEN_PROJECT}/src DESTINATION ${WORK_DIR}/project)
  configure_file(${MAVEN_PROJECT}/pom.xml.in ${WORK_DIR}/project/pom.xml @ONLY)
  # Maven's own JVM runs without the JNI checks the program gets.
  unset(ENV{JAVA_TOOL_OPTIONS})
  unset(ENV{MAVEN_OPTS})
  run(${MVN} -o -B -q -s ${WORK_DIR}/settings.xml -Daether.offline.protocols=file
    -f ${WORK_DIR}/project/pom.xml compile)

  string(REPLACE "." "/" group_path ${MAVEN_GROUP})
  set(classpath ${WORK_DIR}/project/target/classes)
  foreach(artifact brxkit rfcbridge)
    set(resolved ${local_repository}/${group_path}/${artifact}/${VERSION}/${artifact}-${VERSION}.jar)
    if(NOT EXISTS ${resolved})
      message(FATAL_ERROR "Maven did not resolve ${artifact} into ${resolved}")
    endif()
    string(APPEND classpath ":${resolved}")
    # The sources and javadoc jars beside it hold the sources and the documentation.
    set(installed ${PREFIX}/${MAVEN_DIR}/${group_path}/${artifact}/${VERSION}/${artifact}-${VERSION})
    foreach(kind sources javadoc)
      run(${JAR} --list --file ${installed}-${kind}.jar)
      if(kind STREQUAL "sources" AND NOT run_output MATCHES "\\.java\n"
         OR kind STREQUAL "javadoc" AND NOT run_output MATCHES "index\\.html\n")
        message(FATAL_ERROR "${installed}-${kind}.jar holds no ${kind}")
      endif()
    endforeach()
  endforeach()
  run(${JAVA} -Xcheck:jni -cp ${classpath} -Djava.library.path=${PREFIX}/${LIBDIR}
    example.KitConsumer)
  foreach(expected
      "brxkit-${VERSION}.jar version ${VERSION} module com.tarvik.zyrel.adapters.tuk.kfs"
      "rfcbridge-${VERSION}.jar version ${VERSION} module com.tarvik.sap.bapi"
      "message type ORDER.CREATE"
      "AMOUNT -0*12.50")
    if(NOT run_output MATCHES "${expected}")
      message(FATAL_ERROR "the Maven project did not print \"${expected}\"")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
