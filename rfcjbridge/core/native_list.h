// How a bridge class's natives are declared: one list per Java class, one line per native
// method, written as
//
//   X(Class, Method, Result, Receiver, (Parameters), (Arguments), Operation)
//
// Method is the exported name's last part (JNI's escapes included: init_1n for init_n,
// setExport__JII_3B for one overload), Receiver jobject or jclass, Parameters the Java
// arguments with names, Arguments the same names, and Operation the operation text that the
// native's exceptions name (nullptr for a native that names none). A list yields:
//  - RFCBRIDGE_DECLARE_NATIVE: the implementation Class_Method, which takes the environment, the
//    receiver and the operation text before the Java arguments;
//  - RFCBRIDGE_EXPORT_NATIVE: the exported Java_... function that calls it with the list's text.
#pragma once

#include <jni.h>

// The package of each bridge class.
#define RFCBRIDGE_PACKAGE_Connection jni
#define RFCBRIDGE_PACKAGE_JniSettings jni
#define RFCBRIDGE_PACKAGE_RfcParameter jni
#define RFCBRIDGE_PACKAGE_RfcTableParameter jni
#define RFCBRIDGE_PACKAGE_Table jni
#define RFCBRIDGE_PACKAGE_RfcServer rfcserver
#define RFCBRIDGE_PACKAGE_RfcServerThread rfcserver

#define RFCBRIDGE_AFTER_COMMA(...) __VA_OPT__(, ) __VA_ARGS__
#define RFCBRIDGE_JNI_NAME_IN(Package, Class, Method) \
    Java_com_tarvik_sap_bapi_##Package##_##Class##_##Method
#define RFCBRIDGE_JNI_NAME_OF(Package, Class, Method) RFCBRIDGE_JNI_NAME_IN(Package, Class, Method)
#define RFCBRIDGE_JNI_NAME(Class, Method) \
    RFCBRIDGE_JNI_NAME_OF(RFCBRIDGE_PACKAGE_##Class, Class, Method)

#define RFCBRIDGE_DECLARE_NATIVE(Class, Method, Result, Receiver, Parameters, Arguments, \
                                 Operation)                                              \
    Result Class##_##Method(JNIEnv *env, Receiver receiver,                              \
                            const char *operation RFCBRIDGE_AFTER_COMMA Parameters);

#define RFCBRIDGE_EXPORT_NATIVE(Class, Method, Result, Receiver, Parameters, Arguments, Operation) \
    extern "C" JNIEXPORT Result JNICALL RFCBRIDGE_JNI_NAME(Class, Method)(                         \
        JNIEnv * env, Receiver receiver RFCBRIDGE_AFTER_COMMA Parameters) {                        \
        return rfcbridge::Class##_##Method(env, receiver,                                          \
                                           Operation RFCBRIDGE_AFTER_COMMA Arguments);             \
    }
