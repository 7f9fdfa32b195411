// Cost of XML binding operations on a 100-element document against the same static Java
// method called by hand through JNI (the call, the exception check and, for strings, the same
// copy): the hand-written call is the floor the binding is measured against.
#include "BRXXMLIC.h"
#include "bench_texts.h"
#include "floor_ratio_reporter.h"
#include "hand_written_jni.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Set once in main before any benchmark runs; every benchmark reads these, so they must be filled
// before runAgainstFloor is called.
BRXXMLIC *xml;
BRXCSRC doc;
JNIEnv *env;
jclass xmlClass;
jobject document;

// Each floor calls this once before its timed loop, so the method lookup is not part of what is
// measured.
jmethodID method(const char *name, const char *signature) {
    return env->GetStaticMethodID(xmlClass, name, signature);
}

// The JNI type descriptor of the document parameter, pasted into each floor's method signature.
#define DOC "Lcom/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ;"

void Positioning_binding(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(xml->getElement(xml, doc, "ITEM"));
}
// The name string is made and its local reference deleted inside the loop, so every iteration pays
// for the conversion of a C text and local references do not pile up over the run.
void Positioning_floor(benchmark::State &state) {
    jmethodID id = method("getElement", "(" DOC "Ljava/lang/String;)Z");
    for (auto _ : state) {
        jstring name = env->NewStringUTF("ITEM");
        jboolean found = env->CallStaticBooleanMethod(xmlClass, id, document, name);
        // A skipped run is marked as an error, and FloorRatioReporter leaves errored runs out of
        // the ratio table.
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        env->DeleteLocalRef(name);
        benchmark::DoNotOptimize(found);
    }
}

void Reading_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    // Set once before the loop so every read returns the chosen text; the returned text belongs to
    // the caller and is freed each iteration.
    xml->setElementText(xml, doc, "NAME", text.standard);
    for (auto _ : state) std::free(xml->getElementText(xml, doc, "NAME"));
}
void Reading_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    xml->setElementText(xml, doc, "NAME", text.standard);
    jmethodID id = method("getElementText", "(" DOC "Ljava/lang/String;)Ljava/lang/String;");
    for (auto _ : state) {
        jstring name = env->NewStringUTF("NAME");
        // copyStringByHand below copies and frees the characters and deletes this result's local
        // reference, so only the name needs deleting here.
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(xmlClass, id, document, name));
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        benchsupport::copyStringByHand(env, text);
        env->DeleteLocalRef(name);
    }
}

void Writing_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(xml->setElementText(xml, doc, "NAME", text.standard));
}
// The floor passes text.modified because NewStringUTF takes modified UTF-8; for the emoji text
// each four-byte character arrives as a six-byte surrogate pair.
void Writing_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    jmethodID id = method("setElementText", "(" DOC "Ljava/lang/String;Ljava/lang/String;)Z");
    for (auto _ : state) {
        jstring name = env->NewStringUTF("NAME");
        jstring value = env->NewStringUTF(text.modified);
        jboolean changed = env->CallStaticBooleanMethod(xmlClass, id, document, name, value);
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        env->DeleteLocalRef(value);
        env->DeleteLocalRef(name);
        benchmark::DoNotOptimize(changed);
    }
}

void Print_binding(benchmark::State &state) {
    for (auto _ : state) std::free(xml->printWithoutFormat(xml, doc));
}
void Print_floor(benchmark::State &state) {
    jmethodID id = method("printWithoutFormat", "(" DOC ")Ljava/lang/String;");
    for (auto _ : state) {
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(xmlClass, id, document));
        if (env->ExceptionCheck()) state.SkipWithError("Java threw");
        benchsupport::copyStringByHand(env, text);
    }
}

// A document of 100 elements: a root holding 33 items of a name, a quantity and a note.
std::string hundredElements() {
    // Each pass adds three elements (ITEM, NAME, QTY), so 33 passes plus the root make 100.
    std::string text = "<ORDER id=\"4711\">";
    for (int i = 0; i < 33; ++i) {
        std::string n = std::to_string(i);
        text.append("<ITEM no=\"").append(n).append("\"><NAME>article ").append(n);
        text.append("</NAME><QTY>").append(n).append("</QTY></ITEM>");
    }
    return text + "</ORDER>";
}

}  // namespace

// Positioning and Print are registered here with fixed names; Reading and Writing depend on the
// texts and are registered in main. All names follow "<case>/floor" and "<case>/binding" so the
// reporter can pair them.
BENCHMARK(Positioning_floor)->Name("Positioning/floor");
BENCHMARK(Positioning_binding)->Name("Positioning/binding");
BENCHMARK(Print_floor)->Name("Print/floor");
BENCHMARK(Print_binding)->Name("Print/binding");

int main(int argc, char **argv) {
    xml = BRXXMLIC_create(nullptr);
    if (!xml) return EXIT_FAILURE;
    doc = xml->createXMLDocumentNoDoc(xml);
    xml->parse(xml, doc, hundredElements().c_str());
    // The floor calls use the binding's own JNIEnv and its Java document object, so both variants
    // work on the same document in the same JVM.
    env = xml->env;
    xmlClass = env->FindClass("com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ");
    document = doc->record->document;
    // Let the JIT compile the Java side before anything is measured.
    for (int i = 0; i < 20000; ++i) {
        xml->getElement(xml, doc, "ITEM");
        std::free(xml->getElementText(xml, doc, "NAME"));
        // Printing every tenth pass gives 2,000 prints beside 20,000 lookups and reads.
        if (i % 10 == 0) std::free(xml->printWithoutFormat(xml, doc));
    }
    // Registered after the warm-up, so the run below includes them together with the statically
    // registered cases.
    benchsupport::registerWithTexts("Reading", Reading_floor, Reading_binding);
    benchsupport::registerWithTexts("Writing", Writing_floor, Writing_binding);
    int result = benchsupport::runAgainstFloor(argc, argv);
    BRXCSRC_delete(doc);
    xml->BRXXMLIC_delete(xml);
    return result;
}
