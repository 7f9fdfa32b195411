# The installable kit: shared libraries with versioned sonames, their public headers, the jars,
# the Java documentation, a CMake package (find_package(BRXKit)), pkg-config files, and tests of
# the installed tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BRX_KIT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/BRXKit)
set(BRX_KIT_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(BRX_KIT_JAVA_DIR ${CMAKE_INSTALL_DATADIR}/java)
set(BRX_KIT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/BRXKit)
set(BRX_KIT_EXAMPLES_DIR ${BRX_KIT_DOC_DIR}/examples)
# The jars as Maven artifacts (see brx_kit_jar), and the manifests their add_jar calls name.
set(BRX_KIT_MAVEN_DIR ${CMAKE_INSTALL_DATADIR}/maven-repo)
set(BRX_KIT_MAVEN_GROUP com.tarvik.brx)
set(BRX_KIT_MANIFEST_DIR ${CMAKE_BINARY_DIR}/java-manifests)
# javadoc's options for every documentation the kit builds: warnings are errors.
set(BRX_JAVADOC_OPTIONS -quiet --release 17 -Xdoclint:all,-missing -Xwerror
  -windowtitle "BRX adapter kit")
# Names a header declares that its library does not define yet (see brx_kit_library).
set(BRX_KIT_UNFINISHED_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/kit_unfinished_exports.txt)
# The kit the tests install, and the test that installs it there.
set(BRX_KIT_TEST_PREFIX ${CMAKE_BINARY_DIR}/kit-test/prefix)
set(BRX_KIT_TEST_FIXTURE kit_installed)

# The runtime layer finds the kit classes' jar from the folder of the library it was loaded from.
file(RELATIVE_PATH BRX_KIT_JAR_FROM_LIBRARY
  /prefix/${CMAKE_INSTALL_LIBDIR} /prefix/${BRX_KIT_JAVA_DIR}/brxkit.jar)

# brx_kit_library(<target> EXPORT_NAME <name> [HEADERS <header>...]
#                 [INTERNAL_HEADERS <header>...] [NATIVE_HEADERS <target>...])
#
# Makes a shared library part of the kit, in one line:
# - soname lib<output name>.so.<major>, and a RUNPATH ($ORIGIN, plus the JVM's folder) once
#   installed, so that the installed libraries find each other wherever they are put;
# - C names only are exported (kit_exports.map; the build uses hidden visibility, so public
#   functions carry their header's export macro);
# - installed with its HEADERS, imported by find_package(BRXKit) as BRXKit::<name> (an alias of
#   that name exists in the build too); a library with HEADERS gets a pkg-config file named like
#   the library, requiring the kit libraries it links publicly;
# - test kit_exports_<target> compares the installed library's dynamic symbols with the names
#   that are declared for it: the functions of HEADERS and INTERNAL_HEADERS (lines starting with
#   an ..._EXPORT or ..._API macro; in a header with "---- <output name> ----" section lines, the
#   library's own section) and the JNI natives of the Java classes behind the NATIVE_HEADERS
#   targets (add_jar ... GENERATE_NATIVE_HEADERS). INTERNAL_HEADERS are exported for the kit's
#   own tests and not installed. A name declared but not written yet is listed in
#   kit_unfinished_exports.txt.
function(brx_kit_library target)
  cmake_parse_arguments(ARG "" "EXPORT_NAME" "HEADERS;INTERNAL_HEADERS;NATIVE_HEADERS" ${ARGN})
  if(NOT ARG_EXPORT_NAME)
    message(FATAL_ERROR "brx_kit_library(${target}): EXPORT_NAME is required")
  endif()
  foreach(list_argument ARG_HEADERS ARG_INTERNAL_HEADERS)
    set(absolute "")
    foreach(header IN LISTS ${list_argument})
      cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND absolute ${header})
    endforeach()
    set(${list_argument} ${absolute})
  endforeach()

  set_target_properties(${target} PROPERTIES
    VERSION ${CMAKE_PROJECT_VERSION}
    SOVERSION ${CMAKE_PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${ARG_EXPORT_NAME}
    INSTALL_RPATH "$ORIGIN"
    INSTALL_RPATH_USE_LINK_PATH TRUE
    BRX_KIT_HEADERS "${ARG_HEADERS}")
  target_link_options(${target} PRIVATE
    LINKER:--version-script=${BRX_KIT_EXPORTS_MAP} LINKER:--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${BRX_KIT_EXPORTS_MAP})

  # Folders of the source tree serve the build only; the installed kit has include/.
  get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
  set(interface_includes "")
  foreach(dir IN LISTS includes)
    if(dir MATCHES "^\\$<")
      list(APPEND interface_includes "${dir}")
    elseif(dir)
      list(APPEND interface_includes "$<BUILD_INTERFACE:${dir}>")
    endif()
  endforeach()
  list(APPEND interface_includes "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${interface_includes}")

  add_library(BRXKit::${ARG_EXPORT_NAME} ALIAS ${target})
  install(TARGETS ${target} EXPORT BRXKitTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(ARG_HEADERS)
    install(FILES ${ARG_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY BRX_KIT_LIBRARIES ${target})

  set(native_dirs "")
  foreach(natives IN LISTS ARG_NATIVE_HEADERS)
    list(APPEND native_dirs "$<TARGET_PROPERTY:${natives},NATIVE_HEADERS_DIRECTORY>")
  endforeach()
  list(JOIN ARG_HEADERS "|" headers)
  list(JOIN ARG_INTERNAL_HEADERS "|" internal_headers)
  list(JOIN native_dirs "|" native_dirs)
  add_test(NAME kit_exports_${target}
    COMMAND ${CMAKE_COMMAND}
      -DLIBRARY=${BRX_KIT_TEST_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_SONAME_FILE_NAME:${target}>
      -DLIBRARY_NAME=$<TARGET_FILE_BASE_NAME:${target}>
      -DHEADERS=${headers}
      -DINTERNAL_HEADERS=${internal_headers}
      -DNATIVE_HEADER_DIRS=${native_dirs}
      -DUNFINISHED=${BRX_KIT_UNFINISHED_EXPORTS}
      -DNM=${CMAKE_NM}
      -DREADELF=${CMAKE_READELF}
      -P ${BRX_KIT_CMAKE_DIR}/CheckKitExports.cmake)
  set_tests_properties(kit_exports_${target} PROPERTIES
    FIXTURES_REQUIRED ${BRX_KIT_TEST_FIXTURE} LABELS install)
endfunction()

# brx_kit_jar(<jar target> VARIABLE <name> MODULE <module name> SOURCE_DIR <dir>)
#
# Makes a jar of add_jar part of the kit, in one line after add_jar (whose MANIFEST is
# ${BRX_KIT_MANIFEST_DIR}/<jar target>.mf):
# - the manifest names the kit's version (Implementation-Version) and the MODULE name
#   (Automatic-Module-Name);
# - installed under share/java; the package sets BRXKit_<name>_JAR to its installed path;
# - a Maven artifact ${BRX_KIT_MAVEN_GROUP}:<jar name>:<version>: the jar, a sources jar (of
#   SOURCE_DIR, the folder its packages start in), a javadoc jar and a POM, in a Maven repository
#   layout under share/maven-repo.
function(brx_kit_jar target)
  cmake_parse_arguments(ARG "" "VARIABLE;MODULE;SOURCE_DIR" "" ${ARGN})
  foreach(required VARIABLE MODULE SOURCE_DIR)
    if(NOT ARG_${required})
      message(FATAL_ERROR "brx_kit_jar(${target}): ${required} is required")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH ARG_SOURCE_DIR BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  get_target_property(jar ${target} JAR_FILE)
  cmake_path(GET jar STEM artifact)
  set(version ${CMAKE_PROJECT_VERSION})

  set(manifest ${BRX_KIT_MANIFEST_DIR}/${target}.mf)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "\
Implementation-Title: ${artifact}
Implementation-Version: ${version}
Automatic-Module-Name: ${ARG_MODULE}
")
  add_custom_command(OUTPUT ${jar} APPEND DEPENDS ${manifest})

  install_jar(${target} DESTINATION ${BRX_KIT_JAVA_DIR})
  set_property(GLOBAL APPEND PROPERTY BRX_KIT_JAR_VARIABLES
    "set_and_check(BRXKit_${ARG_VARIABLE}_JAR \"\${BRXKit_JAVA_DIR}/${artifact}.jar\")")

  string(REPLACE "." "/" group_path ${BRX_KIT_MAVEN_GROUP})
  set(layout ${group_path}/${artifact}/${version})
  set(base ${CMAKE_BINARY_DIR}/maven/${artifact}-${version})
  set(javadoc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-javadoc)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.java)
  configure_file(${BRX_KIT_CMAKE_DIR}/kit-artifact.pom.in ${base}.pom @ONLY)
  add_custom_command(OUTPUT ${base}-sources.jar
    COMMAND ${Java_JAR_EXECUTABLE} --create --file ${base}-sources.jar -C ${ARG_SOURCE_DIR} .
    DEPENDS ${sources}
    COMMENT "Creating the sources jar of ${artifact}")
  add_custom_command(OUTPUT ${base}-javadoc.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${javadoc_dir}
    COMMAND ${Java_JAVADOC_EXECUTABLE} ${BRX_JAVADOC_OPTIONS} -d ${javadoc_dir} ${sources}
    COMMAND ${Java_JAR_EXECUTABLE} --create --file ${base}-javadoc.jar -C ${javadoc_dir} .
    DEPENDS ${sources}
    COMMENT "Creating the javadoc jar of ${artifact}")
  add_custom_target(${target}_maven ALL DEPENDS ${base}-sources.jar ${base}-javadoc.jar)

  set(destination ${BRX_KIT_MAVEN_DIR}/${layout})
  install(FILES ${jar} DESTINATION ${destination} RENAME ${artifact}-${version}.jar)
  install(FILES ${base}.pom ${base}-sources.jar ${base}-javadoc.jar DESTINATION ${destination})
endfunction()

# brx_kit_package(): after every kit library and jar is known, writes the CMake package, the
# pkg-config files, and the test that installs the kit for the tests of the installed tree.
function(brx_kit_package)
  get_property(libraries GLOBAL PROPERTY BRX_KIT_LIBRARIES)
  foreach(target IN LISTS libraries)
    get_target_property(headers ${target} BRX_KIT_HEADERS)
    if(headers)
      brx_kit_pkg_config(${target} "${libraries}")
    endif()
  endforeach()

  install(EXPORT BRXKitTargets NAMESPACE BRXKit:: DESTINATION ${BRX_KIT_PACKAGE_DIR})
  brx_kit_components(BRX_KIT_COMPONENTS)
  list(JOIN BRX_KIT_COMPONENTS " " BRX_KIT_COMPONENTS)
  get_property(BRX_KIT_JAR_VARIABLES GLOBAL PROPERTY BRX_KIT_JAR_VARIABLES)
  list(JOIN BRX_KIT_JAR_VARIABLES "\n" BRX_KIT_JAR_VARIABLES)
  configure_package_config_file(${BRX_KIT_CMAKE_DIR}/BRXKitConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/BRXKitConfig.cmake
    INSTALL_DESTINATION ${BRX_KIT_PACKAGE_DIR}
    PATH_VARS BRX_KIT_JAVA_DIR CMAKE_INSTALL_LIBDIR BRX_KIT_DOC_DIR)
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/BRXKitConfigVersion.cmake
    VERSION ${CMAKE_PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES
    ${CMAKE_BINARY_DIR}/package/BRXKitConfig.cmake
    ${CMAKE_BINARY_DIR}/package/BRXKitConfigVersion.cmake
    DESTINATION ${BRX_KIT_PACKAGE_DIR})

  add_test(NAME kit_install
    COMMAND ${CMAKE_COMMAND} -DMODE=install -DBUILD_DIR=${CMAKE_BINARY_DIR}
      -DPREFIX=${BRX_KIT_TEST_PREFIX} -P ${BRX_KIT_CMAKE_DIR}/InstalledKitTest.cmake)
  set_tests_properties(kit_install PROPERTIES FIXTURES_SETUP ${BRX_KIT_TEST_FIXTURE} LABELS install)
endfunction()

# <output name>.pc of one kit library: relocatable (paths from the file's own folder), it
# requires the kit libraries the target links publicly, and the JNI headers when its header
# includes jni.h.
function(brx_kit_pkg_config target libraries)
  brx_kit_output_name(name ${target})
  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  set(requires "")
  set(cflags "-I\${includedir}")
  foreach(link IN LISTS links)
    if(link IN_LIST libraries)
      brx_kit_output_name(link_name ${link})
      list(APPEND requires ${link_name})
    elseif(link MATCHES "^JNI::")
      set(cflags "-I\${includedir} -I${JAVA_INCLUDE_PATH} -I${JAVA_INCLUDE_PATH2}")
    endif()
  endforeach()
  list(JOIN requires " " requires)
  file(RELATIVE_PATH to_prefix /prefix/${BRX_KIT_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/${name}.pc CONTENT "\
prefix=\${pcfiledir}/${to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: ${name}
Description: BRX adapter kit library ${name}
Version: ${CMAKE_PROJECT_VERSION}
Requires: ${requires}
Cflags: ${cflags}
Libs: -L\${libdir} -l${name}
")
  install(FILES ${CMAKE_BINARY_DIR}/package/${name}.pc DESTINATION ${BRX_KIT_PKGCONFIG_DIR})
endfunction()

# The package's components: the export names of the kit libraries known so far.
function(brx_kit_components out)
  get_property(libraries GLOBAL PROPERTY BRX_KIT_LIBRARIES)
  set(components "")
  foreach(target IN LISTS libraries)
    get_target_property(export_name ${target} EXPORT_NAME)
    list(APPEND components ${export_name})
  endforeach()
  set(${out} ${components} PARENT_SCOPE)
endfunction()

function(brx_kit_output_name out target)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

set(BRX_KIT_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(BRX_KIT_EXPORTS_MAP ${CMAKE_CURRENT_LIST_DIR}/kit_exports.map)
