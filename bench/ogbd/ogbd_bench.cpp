// addAMOUNT and getAMOUNT through the OAG binding against the same work written by hand through
// JNI: for the add, the segment class and constructor looked up, seven strings, the object and
// the static call; for the get, the static call and the seven getters, each looked up, called
// and copied into a record as a C caller would keep it. The hand-written work is the floor.
#include "BRXOGBDC.h"
#include "BRXXMLIC.h"
#include "bench_texts.h"
#include "floor_ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// A class path prefix; string literal pasting joins it into the class names and the method
// signatures.
#define KFS "com/tarvik/zyrel/adapters/tuk/kfs/"
// The JNI type descriptor of java.lang.String, repeated seven times in the constructor signature.
#define STRING "Ljava/lang/String;"

// A document with one empty POHEADER, the starting state for every add.
constexpr const char *kEmptyBod =
    "<PROCESS_PO_006><DATAAREA><POHEADER/></DATAAREA></PROCESS_PO_006>";
// Each add makes the document larger, so it is replaced after 1000 adds to keep the work per add
// bounded.
constexpr int kAddsPerDocument = 1000;  // the document is made afresh after so many adds

// Set once in main; every benchmark shares them.
BRXXMLIC *xml;
BRXOGBDC *bod;
BRXCSRC doc;
JNIEnv *env;
jclass bodClass;

// An amount whose qualifier and currency are the text in the form given.
struct Amount {
    // The value -1234.56 and the other fields are fixed; only the text changes between runs.
    explicit Amount(const char *text)
        : record(bod->createAMOUNTFromValue(text, "T", "-1234.56", text, "D")) {}
    // Each Amount deletes its own record. Copying is deleted, so a record is deleted only once.
    ~Amount() { bod->deleteAMOUNT(record); }
    Amount(const Amount &) = delete;
    Amount &operator=(const Amount &) = delete;
    BRXOGAmount *record;
};

// Parsing kEmptyBod again into doc throws away everything added so far.
void freshDocument() {
    xml->parse(xml, doc, kEmptyBod);
    xml->getElement(xml, doc, "POHEADER");
}

template <class Add>
void addAll(benchmark::State &state, Add add) {
    // Every add benchmark starts from an empty document.
    freshDocument();
    int added = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(add());
        if (++added == kAddsPerDocument) {
            // Replacing the document happens while timing is paused, so it is not counted in the
            // adds.
            state.PauseTiming();
            freshDocument();
            added = 0;
            state.ResumeTiming();
        }
    }
}

void AddAmount_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    const Amount amount(text.standard);
    addAll(state, [&] { return bod->addAMOUNT(bod, doc, amount.record, 0); });
}

void AddAmount_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    // Built from text.modified because the strings go through NewStringUTF, which takes modified
    // UTF-8.
    const Amount modified(text.modified);
    const BRXOGAmount *amount = modified.record;
    // The static method is looked up once. The class and constructor lookups inside each add are
    // part of the measured work.
    jmethodID add = env->GetStaticMethodID(bodClass, "addAMOUNT",
                                           "(L" KFS "VEXOCSRJ;L" KFS "VEXOOGSegAmount;)Z");
    // This order must match the seven String parameters of the constructor.
    const char *fields[] = {amount->qualifier, amount->type,     amount->value, amount->numOfDec,
                            amount->sign,      amount->currency, amount->drCr};
    addAll(state, [&] {
        jclass cls = env->FindClass(KFS "VEXOOGSegAmount");
        jmethodID constructor = env->GetMethodID(
            cls, "<init>", "(" STRING STRING STRING STRING STRING STRING STRING ")V");
        std::array<jvalue, 7> arguments{};
        for (int i = 0; i < 7; ++i) arguments[i].l = env->NewStringUTF(fields[i]);
        jobject segment = env->NewObjectA(cls, constructor, arguments.data());
        jboolean added =
            env->CallStaticBooleanMethod(bodClass, add, doc->record->document, segment);
        // Aborts rather than carrying on, since most JNI calls are not allowed while an exception
        // is pending.
        if (env->ExceptionCheck()) std::abort();
        // Nine local references are made per add, and all are deleted so they do not pile up
        // across the iterations.
        for (jvalue &argument : arguments) env->DeleteLocalRef(argument.l);
        env->DeleteLocalRef(segment);
        env->DeleteLocalRef(cls);
        return added;
    });
}

void GetAmount_binding(benchmark::State &state, const benchsupport::BenchText &text) {
    const Amount amount(text.standard);
    // One amount is added before timing starts, so every get reads the same segment.
    freshDocument();
    bod->addAMOUNT(bod, doc, amount.record, 0);
    // Each get returns a new record, which is deleted at once.
    for (auto _ : state) bod->deleteAMOUNT(bod->getAMOUNT(bod, doc));
}

void GetAmount_floor(benchmark::State &state, const benchsupport::BenchText &text) {
    const Amount amount(text.standard);
    freshDocument();
    bod->addAMOUNT(bod, doc, amount.record, 0);
    jmethodID get = env->GetStaticMethodID(bodClass, "getAMOUNT",
                                           "(L" KFS "VEXOCSRJ;)L" KFS "VEXOOGSegAmount;");
    const char *getters[] = {"getQualifier", "getType",     "getValue", "getNumOfDec",
                             "getSign",      "getCurrency", "getDrCr"};
    for (auto _ : state) {
        jobject segment = env->CallStaticObjectMethod(bodClass, get, doc->record->document);
        // A null segment also aborts, because the getters below need an object.
        if (env->ExceptionCheck() || !segment) std::abort();
        jclass cls = env->GetObjectClass(segment);
        // Seven string pointers, kept the way a C caller would keep them.
        auto *record = static_cast<char **>(std::calloc(7, sizeof(char *)));
        for (int i = 0; i < 7; ++i) {
            jmethodID getter = env->GetMethodID(cls, getters[i], "()" STRING);
            auto text = static_cast<jstring>(env->CallObjectMethod(segment, getter));
            if (env->ExceptionCheck()) std::abort();
            const char *chars = env->GetStringUTFChars(text, nullptr);
            // strdup makes a copy that stays valid after ReleaseStringUTFChars.
            record[i] = strdup(chars);
            env->ReleaseStringUTFChars(text, chars);
            env->DeleteLocalRef(text);
        }
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(segment);
        for (int i = 0; i < 7; ++i) std::free(record[i]);
        std::free(record);
    }
}

}  // namespace

int main(int argc, char **argv) {
    xml = BRXXMLIC_create(nullptr);
    bod = BRXOGBDC_create(nullptr);
    if (!xml || !bod) return EXIT_FAILURE;
    doc = xml->createXMLDocumentNoDoc(xml);
    // The floor uses the binding's own JNIEnv, so both run on the same Java thread.
    env = bod->env;
    bodClass = env->FindClass(KFS "VEXOOGBDJ");
    // Let the JIT compile the Java side before anything is measured.
    {
        // The block ends before registration, so this amount is deleted before anything is
        // measured.
        const Amount amount("EXTENDED");
        freshDocument();
        for (int i = 0; i < 20000; ++i) {
            // Replaces the document every 1000 adds, as addAll does.
            if (i % kAddsPerDocument == 0) freshDocument();
            bod->addAMOUNT(bod, doc, amount.record, 0);
            bod->deleteAMOUNT(bod->getAMOUNT(bod, doc));
        }
    }
    // These take a BenchText, so they are registered at run time.
    benchsupport::registerWithTexts("AddAmount", AddAmount_floor, AddAmount_binding);
    benchsupport::registerWithTexts("GetAmount", GetAmount_floor, GetAmount_binding);
    int result = benchsupport::runAgainstFloor(argc, argv);
    // The document is deleted before the bindings that made it.
    BRXCSRC_delete(doc);
    bod->BRXOGBDC_delete(bod);
    xml->BRXXMLIC_delete(xml);
    return result;
}
