// Test hooks that run the example's RFC server (examples/rfc_echo) on a native thread inside
// the test's JVM, so that the bridge's client natives can be tested against a server in the
// same process as well as in another one.
#include <jni.h>

#include <string>
#include <thread>

#include "echo_server.h"

extern "C" {

// Starts the server on a thread of its own; it binds a free loopback port, writes it to
// `portFile`, and accepts connections until none has come for `acceptWait` seconds.
JNIEXPORT void JNICALL Java_com_tarvik_sap_bapi_jni_PartnerServer_startServer(JNIEnv *env, jclass,
                                                                              jstring portFile,
                                                                              jint acceptWait) {
    const char *path = env->GetStringUTFChars(portFile, nullptr);
    if (!path) return;
    std::string portArgument = std::string("-f") + path;
    env->ReleaseStringUTFChars(portFile, path);
    std::string waitArgument = "-t" + std::to_string(acceptWait);
    echoInstall();
    std::thread([portArgument, waitArgument]() mutable {
        char *argv[] = {const_cast<char *>("inprocess"), const_cast<char *>("-p0"),
                        portArgument.data(), waitArgument.data(), nullptr};
        echoServe(argv);
    }).detach();
}

}  // extern "C"
