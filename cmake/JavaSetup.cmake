# Java 17 compiler, the JNI headers and the embedded JVM.
# OpenJDK 17 has no default-java link here, so JAVA_HOME is derived from javac.
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
include(UseJava)
if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" _javac)
  cmake_path(GET _javac PARENT_PATH _jbin)
  cmake_path(GET _jbin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -Xlint:all -Werror)
