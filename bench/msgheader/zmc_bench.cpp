// Cost of a message binding operation against the same Java method called by hand through JNI
// (the call, the exception check and, for strings, the same copy): the hand-written call is
// the floor the binding is measured against.
#include "BRXZMC.h"
#include "bench_texts.h"
#include "floor_ratio_reporter.h"
#include "hand_written_jni.h"
#include "message_record.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// All three are set once in main before any benchmark runs.
BRXZMC *message;
JNIEnv *env;
jobject javaMessage;

// Looks a method up on the Java object's class. The local class reference is deleted so repeated
// lookups do not pile up local references.
jmethodID method(const char *name, const char *signature) {
    jclass cls = env->GetObjectClass(javaMessage);
    jmethodID id = env->GetMethodID(cls, name, signature);
    env->DeleteLocalRef(cls);
    return id;
}

void IntGetter_binding(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(message->getAckRequestedIntValue(message));
}
void IntGetter_floor(benchmark::State &state) {
    // The ID is looked up before the timed loop, so the floor times only the call and the
    // exception check.
    jmethodID id = method("getAckRequestedIntValue", "()I");
    for (auto _ : state) {
        jint value = env->CallIntMethod(javaMessage, id);
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        benchmark::DoNotOptimize(value);
    }
}

void LongGetter_binding(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(message->getMsgSize(message));
}
void LongGetter_floor(benchmark::State &state) {
    jmethodID id = method("getMsgSize", "()J");
    for (auto _ : state) {
        int value = static_cast<int>(env->CallLongMethod(javaMessage, id));
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        benchmark::DoNotOptimize(value);
    }
}

void StringGetter_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    // Sets the body type first, so every get returns the text being measured.
    message->setBodyType(message, text.standard);
    // Each get returns a heap copy that the caller frees; freeing it inside the loop counts that
    // work as well.
    for (auto _ : state) std::free(message->getBodyType(message));
}
void StringGetter_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    message->setBodyType(message, text.standard);
    jmethodID id = method("getBodyType", "()Ljava/lang/String;");
    for (auto _ : state) {
        auto text = static_cast<jstring>(env->CallObjectMethod(javaMessage, id));
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        // Makes the same copy the binding makes, so both sides pay for it.
        benchsupport::copyStringByHand(env, text);
    }
}

void StringSetter_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    for (auto _ : state) benchmark::DoNotOptimize(message->setBodyType(message, text.standard));
}
void StringSetter_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    jmethodID id = method("setBodyType", "(Ljava/lang/String;)V");
    for (auto _ : state) {
        // The floor passes text.modified because NewStringUTF takes modified UTF-8, while the
        // binding takes text.standard.
        jstring java = env->NewStringUTF(text.modified);
        env->CallVoidMethod(javaMessage, id, java);
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        // Deletes each new string's local reference, so they do not pile up over the iterations.
        env->DeleteLocalRef(java);
    }
}

}  // namespace

// Only the benchmarks without texts are registered here; the string ones are registered in main.
BENCHMARK(IntGetter_floor)->Name("IntGetter/floor");
BENCHMARK(IntGetter_binding)->Name("IntGetter/binding");
BENCHMARK(LongGetter_floor)->Name("LongGetter/floor");
BENCHMARK(LongGetter_binding)->Name("LongGetter/binding");

int main(int argc, char **argv) {
    message = BRXZMC_create(nullptr, "BENCH", "BENCH");
    if (!message) return EXIT_FAILURE;
    void *vm = nullptr;
    env = initBRXJavaEnv(nullptr, &vm, 0);
    // The Java object behind the binding, which the floor calls directly.
    javaMessage = javaMessageOf(message);
    // Gives the getters real values to return during the warm-up and the runs.
    message->setBodyType(message, "application/xml");
    message->setMsgSize(message, 4096);
    // Let the JIT compile the Java side before anything is measured.
    for (int i = 0; i < 200000; ++i) {
        message->setBodyType(message, "application/xml");
        std::free(message->getBodyType(message));
        message->getAckRequestedIntValue(message);
        message->getMsgSize(message);
    }
    // These take a BenchText, so they are registered at run time, after the warm-up.
    benchsupport::registerWithTexts("StringGetter", StringGetter_floor, StringGetter_binding);
    benchsupport::registerWithTexts("StringSetter", StringSetter_floor, StringSetter_binding);
    int result = benchsupport::runAgainstFloor(argc, argv);
    // The message is deleted only after every benchmark has finished.
    message->ZMC_delete(message);
    return result;
}
