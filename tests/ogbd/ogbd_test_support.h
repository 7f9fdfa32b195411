// Helpers shared by the OAG binding's test programs: BOD objects, documents held by document
// handles (made and printed through the kit's XML class), runtimes with their error records.
#pragma once

#include "BRXOGBDC.h"
#include "binding_test_support.h"
#include "jvm_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ogbdtest {

using bindingtest::lines;
using bindingtest::Runtime;
using bindingtest::stdoutOf;
using bindingtest::take;

// JNI class name that callXml looks up for every document call. Document talks to this Java
// class's static methods directly and never goes through the C XML binding.
inline constexpr const char *kXmlClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ";
// JNI type descriptor of the Java document class. It is spliced into each signature below; for
// example, "(" + this + ")Z" is the signature of getFirstElement.
inline constexpr const char *kDocumentSignature = "Lcom/tarvik/zyrel/adapters/tuk/kfs/VEXOCSRJ;";

// Releases a Bod through the object's own delete slot. unique_ptr never calls a deleter for a null
// pointer, so bod is never null here.
struct BodDeleter {
    void operator()(BRXOGBDC *bod) const { bod->BRXOGBDC_delete(bod); }
};
using Bod = std::unique_ptr<BRXOGBDC, BodDeleter>;

// With the default null runtime the object makes its own, and the object tests see
// fmrtInternalFlag 1. A failed create yields an empty Bod, which tests check with ASSERT_TRUE.
inline Bod create(BRXRT fmrt = nullptr) { return Bod(BRXOGBDC_create(fmrt)); }

using DebugLevel = bindingtest::BasicDebugLevel<BRXOGBDC_setDebug>;

// Calls a static method of the kit's XML class and checks that it did not throw.
template <class Call>
auto callXml(const char *name, const char *signature, Call call) {
    // Each call looks the class up again and deletes that local reference at the end. Callers on a
    // native thread that never returns to Java therefore do not pile up references.
    JNIEnv *env = jvmtest::env();
    jclass cls = env->FindClass(kXmlClass);
    jmethodID id = env->GetStaticMethodID(cls, name, signature);
    // A missing method fails the test with its name and signature joined, for example getElement
    // followed by its signature.
    EXPECT_TRUE(id) << name << signature;
    auto result = call(env, cls, id);
    // ExceptionDescribe prints the pending exception and clears it. Later JNI calls in the same
    // test therefore do not run with an exception pending. The result is returned either way.
    EXPECT_FALSE(env->ExceptionCheck()) << name;
    if (env->ExceptionCheck()) env->ExceptionDescribe();
    env->DeleteLocalRef(cls);
    return result;
}

// A document handle owning a Java document parsed from text, its cursor on the root element.
class Document {
public:
    // The handle from BRXCSRC_create is owned here. Its record's document is set to a global
    // reference, so the Java document outlives the local frame opened below.
    explicit Document(const std::string &xml, BRXRT rt = nullptr) : handle_(BRXCSRC_create(rt)) {
        JNIEnv *env = jvmtest::env();
        // The frame frees the local references doc and text when the constructor returns. Only the
        // global reference survives.
        jvmtest::LocalFrame frame;
        jobject doc = callXml(
            "createXMLDocument", (std::string("()") + kDocumentSignature).c_str(),
            [](JNIEnv *e, jclass c, jmethodID m) { return e->CallStaticObjectMethod(c, m); });
        handle_->record->document = env->NewGlobalRef(doc);
        jstring text = env->NewStringUTF(xml.c_str());
        callXml("parse", (std::string("(") + kDocumentSignature + "Ljava/lang/String;)V").c_str(),
                [&](JNIEnv *e, jclass c, jmethodID m) {
                    e->CallStaticVoidMethod(c, m, doc, text);
                    return 0;
                });
        // Leaves the cursor on the root element. Tests that write under another element, such as
        // POHEADER, call moveTo first.
        moveTo(nullptr);
    }
    ~Document() { BRXCSRC_delete(handle_); }
    // Copying is forbidden because the destructor deletes the single handle, and two copies would
    // delete it twice.
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    BRXCSRC get() const { return handle_; }
    // The global reference stored by the constructor. It stays usable for as long as this Document
    // lives.
    jobject java() const { return handle_->record->document; }

    // Moves the cursor to the first element named name (the root for NULL).
    bool moveTo(const char *name) {
        JNIEnv *env = jvmtest::env();
        jvmtest::LocalFrame frame;
        // For NULL the root is reached through getFirstElement; otherwise getElement searches by
        // name. Both return the Java boolean, which is false when no such element exists.
        if (!name) {
            return callXml("getFirstElement",
                           (std::string("(") + kDocumentSignature + ")Z").c_str(),
                           [&](JNIEnv *e, jclass c, jmethodID m) {
                               return e->CallStaticBooleanMethod(c, m, java());
                           });
        }
        // The name string is a local reference and is freed with the frame when moveTo returns.
        jstring text = env->NewStringUTF(name);
        return callXml("getElement",
                       (std::string("(") + kDocumentSignature + "Ljava/lang/String;)Z").c_str(),
                       [&](JNIEnv *e, jclass c, jmethodID m) {
                           return e->CallStaticBooleanMethod(c, m, java(), text);
                       });
    }

    // Prints the document without formatting and copies the characters into a std::string before
    // the Java string is released. Tests search the copy for substrings such as an empty TASK
    // element.
    std::string text() const {
        JNIEnv *env = jvmtest::env();
        jvmtest::LocalFrame frame;
        auto printed = static_cast<jstring>(
            callXml("printWithoutFormat",
                    (std::string("(") + kDocumentSignature + ")Ljava/lang/String;").c_str(),
                    [&](JNIEnv *e, jclass c, jmethodID m) {
                        return e->CallStaticObjectMethod(c, m, java());
                    }));
        const char *chars = env->GetStringUTFChars(printed, nullptr);
        std::string copy(chars);
        env->ReleaseStringUTFChars(printed, chars);
        return copy;
    }

private:
    // Owned handle; record->document holds the global reference to the Java document.
    BRXCSRC handle_;
};

// A BOD of the OAGIS 7 form with an empty data area, the cursor on DATAAREA.
inline const char *kEmptyBod =
    "<PROCESS_PO_006><CNTROLAREA><BSR><VERB value=\"PROCESS\">PROCESS</VERB><NOUN "
    "value=\"PO\">PO</NOUN>"
    "<REVISION "
    "value=\"006\">006</REVISION></BSR><SENDER><LOGICALID>ERP.01</LOGICALID><COMPONENT>PURCHASING"
    "</COMPONENT><TASK>ORDER</TASK><REFERENCEID>PO-4711</REFERENCEID><CONFIRMATION>1</CONFIRMATION>"
    "<LANGUAGE>ENG</LANGUAGE><CODEPAGE>UTF-8</CODEPAGE><AUTHID>buyer</AUTHID></SENDER><DATETIME "
    "qualifier=\"CREATION\"><YEAR>2026</YEAR><MONTH>12</MONTH><DAY>15</DAY><HOUR>04</"
    "HOUR><MINUTE>30</MINUTE>"
    "<SECOND>00</SECOND><SUBSECOND>0000</SUBSECOND><TIMEZONE>+0000</TIMEZONE></DATETIME></"
    "CNTROLAREA>"
    "<DATAAREA><PROCESS_PO><POHEADER/></PROCESS_PO></DATAAREA></PROCESS_PO_006>";

}  // namespace ogbdtest
