// BRXUtilC: the calling thread's JNI environment, and the texts of Java exceptions.
#include "brx_runtime.h"
#include "java_text.h"
#include "jni_guards.h"
#include "jvm_thread.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

namespace {

using frame::LocalRef;

// The kit classes' jar: in an installed kit, the one installed beside this library (wherever the
// kit was put); else the one of the build this library comes from.
std::string kitJar() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&initBRXJavaEnv), &info) != 0 &&
        info.dli_fname != nullptr) {
        std::string jar(info.dli_fname);
        jar.erase(jar.rfind('/') +
                  1);  // npos + 1 == 0: a bare file name lies in the current folder
        jar += BRX_KIT_JAR_FROM_LIBRARY;
        char resolved[PATH_MAX];
        if (realpath(jar.c_str(), resolved) != nullptr) return resolved;
    }
    return BRX_KIT_JAR;
}

JavaVM *createJavaVM(int debugLevel) {
    const char *classPath = std::getenv("CLASSPATH");
    std::string classPathOption;
    try {
        classPathOption = std::string("-Djava.class.path=") + (classPath ? classPath : kitJar());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    JavaVMOption option{classPathOption.data(), nullptr};
    JavaVMInitArgs args{brx::kJniVersion, 1, &option, JNI_FALSE};
    JavaVM *vm = nullptr;
    void *env = nullptr;
    const jint result = JNI_CreateJavaVM(&vm, &env, &args);
    if (debugLevel >= 3) {
        std::printf("BRXUtilC::initBRXJavaEnv: creating a Java VM with <%s>: %d\n",
                    classPathOption.c_str(), static_cast<int>(result));
    }
    if (result != JNI_OK) return nullptr;
    brx::detachAtThreadEnd(vm);
    return vm;
}

// Serialised, so that threads asking at the same time find or make one and the same JVM.
JavaVM *processJavaVM(int debugLevel) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (JavaVM *vm = brx::existingJavaVM()) return vm;
    return createJavaVM(debugLevel);
}

char *dropException(JNIEnv *env) {
    env->ExceptionClear();
    return nullptr;
}

// target.method(), a method without arguments that returns a String, as a heap copy in standard
// UTF-8; nullptr when the call fails or gives null. Leaves no exception pending and no local
// reference.
char *callTextMethod(JNIEnv *env, jobject target, const char *method) {
    const LocalRef<jclass> targetClass(env, env->GetObjectClass(target));
    const jmethodID id = env->GetMethodID(targetClass.get(), method, "()Ljava/lang/String;");
    if (id == nullptr) return dropException(env);
    const LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(target, id)));
    if (env->ExceptionCheck()) return dropException(env);
    if (text.get() == nullptr) return nullptr;
    char *copy = frame::copyJavaText(env, text.get());
    if (copy == nullptr && env->ExceptionCheck()) return dropException(env);
    return copy;
}

}  // namespace

extern "C" {

JNIEnv *initBRXJavaEnv(BRXRT, void **vmValue, int debugLevel) {
    JavaVM *vm = processJavaVM(debugLevel);
    if (vmValue != nullptr) *vmValue = vm;
    return vm != nullptr ? brx::threadEnv(vm) : nullptr;
}

char *getJavaExceptionMsg(BRXRT, JNIEnv *env) {
    if (env == nullptr) return fmstrdup("no Java environment");
    const LocalRef<jthrowable> pending(env, env->ExceptionOccurred());
    if (pending.get() == nullptr) return fmstrdup("no Java exception pending");
    env->ExceptionClear();
    if (char *text = callTextMethod(env, pending.get(), "toString")) return text;
    // toString failed: the class name still tells what went wrong.
    const LocalRef<jclass> pendingClass(env, env->GetObjectClass(pending.get()));
    if (char *name = callTextMethod(env, pendingClass.get(), "getName")) return name;
    return fmstrdup("unknown Java exception");
}

}  // extern "C"
