// The XML binding against a scripted XML class that records each call and throws or answers
// null on request: every operation reaches its own overload with its arguments in order, and
// every failure leaves its one exact record.
#include "xmli_test_support.h"

#include <functional>
#include <regex>

using namespace xmlitest;

namespace {

// The class named in every expected failure record as the owner of the static method the binding
// called.
constexpr const char *kClass = "com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ";
// The scripted class. Its static fields failing, nulls, failureText and valuesAnswer steer its
// answers, and lastCall and lastArguments record the most recent call.
constexpr const char *kScript = "com/tarvik/zyrel/adapters/tuk/kfs/XmlMethods";

jclass scriptClass(JNIEnv *env) { return env->FindClass(kScript); }

// Each helper opens its own LocalFrame, so the class reference and any looked-up objects are
// popped when it returns.
void setFlag(const char *field, bool on) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = scriptClass(env);
    env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, field, "Z"), on);
}

void setObject(const char *field, const char *signature, jobject value) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = scriptClass(env);
    env->SetStaticObjectField(cls, env->GetStaticFieldID(cls, field, signature), value);
}

// Switches the scripted class's behaviour for the length of a scope.
class JavaBehaviour {
public:
    // Turns the named static boolean on for the scope and off again in the destructor, so the
    // scripted behaviour ends before the next test.
    JavaBehaviour(const char *field) : field_(field) { setFlag(field_, true); }
    ~JavaBehaviour() { setFlag(field_, false); }

private:
    const char *field_;
};

// The exception text of failing calls for the length of a scope.
class FailureText {
public:
    // The frame drops only the local reference. The string lives on through the static field that
    // now holds it.
    explicit FailureText(const std::string &text) {
        jvmtest::LocalFrame frame;
        setObject("failureText", "Ljava/lang/String;", jvmtest::env()->NewStringUTF(text.c_str()));
    }
    // Setting null brings back the default failure text, which the other failure tests expect to
    // be the overload followed by " failed".
    ~FailureText() { setObject("failureText", "Ljava/lang/String;", nullptr); }
};

// Returns "null" for a null field. The characters are copied into the std::string before being
// released.
std::string stringField(const char *field) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = scriptClass(env);
    auto text = static_cast<jstring>(
        env->GetStaticObjectField(cls, env->GetStaticFieldID(cls, field, "Ljava/lang/String;")));
    if (!text) return "null";
    const char *chars = env->GetStringUTFChars(text, nullptr);
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// The last call the Java class received: its overload, then its arguments.
std::vector<std::string> lastCall() {
    // The first element is the overload from lastCall, followed by each element of lastArguments
    // in order. A null array leaves only the overload.
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = scriptClass(env);
    auto array = static_cast<jobjectArray>(env->GetStaticObjectField(
        cls, env->GetStaticFieldID(cls, "lastArguments", "[Ljava/lang/String;")));
    std::vector<std::string> result{stringField("lastCall")};
    for (jsize i = 0; array && i < env->GetArrayLength(array); ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        const char *chars = env->GetStringUTFChars(text, nullptr);
        result.emplace_back(chars);
        env->ReleaseStringUTFChars(text, chars);
    }
    return result;
}

// What getElementsValues answers for the length of a scope: Java strings of the texts, a null
// element for nullopt, an Integer for "#".
class ValuesAnswer {
public:
    // Fills a java.util.Vector with the given elements and stores it in valuesAnswer, where
    // getElementsValues takes its answer from. "#" becomes Integer.valueOf(7), giving one element
    // that is not a string, and nullopt becomes a null element.
    explicit ValuesAnswer(const std::vector<std::optional<std::string>> &elements) {
        JNIEnv *env = jvmtest::env();
        jvmtest::LocalFrame frame;
        jclass vectorClass = env->FindClass("java/util/Vector");
        jobject vector =
            env->NewObject(vectorClass, env->GetMethodID(vectorClass, "<init>", "()V"));
        jmethodID add = env->GetMethodID(vectorClass, "addElement", "(Ljava/lang/Object;)V");
        jclass integerClass = env->FindClass("java/lang/Integer");
        jmethodID valueOf =
            env->GetStaticMethodID(integerClass, "valueOf", "(I)Ljava/lang/Integer;");
        for (const auto &element : elements) {
            jobject value = !element ? nullptr
                            : *element == "#"
                                ? env->CallStaticObjectMethod(integerClass, valueOf, 7)
                                : env->NewStringUTF(element->c_str());
            // Each JNI call is checked right away, because -Xcheck:jni warns when a call is made
            // with an exception still pending.
            EXPECT_FALSE(env->ExceptionCheck());
            env->CallVoidMethod(vector, add, value);
            EXPECT_FALSE(env->ExceptionCheck());
        }
        setObject("valuesAnswer", "Ljava/util/Vector;", vector);
    }
    // Clearing valuesAnswer gives getElementsValues its default answer back for the next scope and
    // test.
    ~ValuesAnswer() { setObject("valuesAnswer", "Ljava/util/Vector;", nullptr); }
};

// The exact record message for a failed static call. For example, callFailure("getText",
// "getText", "x") gives "BRXXMLIC::getText: Java Exception <java.lang.IllegalStateException: x>
// when calling static method <getText> of class <" followed by kClass and ">".
std::string callFailure(const std::string &operation, const std::string &javaMethod,
                        const std::string &exception) {
    return "BRXXMLIC::" + operation +
           ": Java Exception <java.lang.IllegalStateException: " + exception +
           "> when calling static method <" + javaMethod + "> of class <" + kClass + ">";
}

// What a case's run gives back: Truth is 0 or 1, Text is a heap string the test frees with take,
// Document is a new handle, and None is nothing.
enum class Result { Truth, Text, Document, None };

struct Case {
    // The binding's entry name, as it appears at the start of the record message.
    const char *operation;
    // The Java method behind the entry, shared by several entries that differ only in their
    // overload.
    const char *javaMethod;
    std::vector<std::string> call;  // the overload Java receives, then its arguments
    Result result;
    std::function<void *(BRXXMLIC *, BRXCSRC)>
        run;  // the result as a pointer; truth values as 0 or 1
};

// The result is cast through intptr_t, so a truth value, a text pointer and a handle all fit in a
// void *, and true becomes (void *)1.
#define RUN(body) [](BRXXMLIC *x, BRXCSRC d) -> void * { return (void *)(intptr_t)(body); }
// Used for entries with no result. The lambda always gives nullptr, so only the call record and
// the output are checked for them.
#define RUN_VOID(body)                     \
    [](BRXXMLIC *x, BRXCSRC d) -> void * { \
        body;                              \
        return nullptr;                    \
    }
// Used for the creators, which take no document. The handle argument is ignored.
#define RUN_WITHOUT_DOC(body) \
    [](BRXXMLIC *x, BRXCSRC) -> void * { return (void *)(intptr_t)(body); }

// Built once on first call as a function-local static and shared by all the tests in this file.
const std::vector<Case> &cases() {
    // Several entries reach one Java method through different overloads. For example,
    // createXMLDocument is called with two, three or six strings and with none. Integer and short
    // arguments reach Java unchanged and are recorded as decimal texts such as -3, 2147483647 and
    // 32767. A null string is recorded as "null".
    static const std::vector<Case> all = {
        {"addAttribute",
         "addAttribute",
         {"addAttribute(VEXOCSRJ,String,String)", "D", "n", "v"},
         Result::Truth,
         RUN(x->addAttribute(x, d, "n", "v"))},
        {"addCDATASection",
         "addCDATASection",
         {"addCDATASection(VEXOCSRJ,String)", "D", "c"},
         Result::Truth,
         RUN(x->addCDATASection(x, d, "c"))},
        {"addComment",
         "addComment",
         {"addComment(VEXOCSRJ,String)", "D", "c"},
         Result::Truth,
         RUN(x->addComment(x, d, "c"))},
        {"addCommentAfter",
         "addCommentAfter",
         {"addCommentAfter(VEXOCSRJ,String)", "D", "c"},
         Result::Truth,
         RUN(x->addCommentAfter(x, d, "c"))},
        {"addCommentBefore",
         "addCommentBefore",
         {"addCommentBefore(VEXOCSRJ,String)", "D", "c"},
         Result::Truth,
         RUN(x->addCommentBefore(x, d, "c"))},
        {"addElement",
         "addElement",
         {"addElement(VEXOCSRJ,String)", "D", "e"},
         Result::Truth,
         RUN(x->addElement(x, d, "e"))},
        {"addElementText",
         "addElementText",
         {"addElementText(VEXOCSRJ,String,String)", "D", "e", "t"},
         Result::Truth,
         RUN(x->addElementText(x, d, "e", "t"))},
        {"addPI",
         "addPI",
         {"addPI(VEXOCSRJ,String,String)", "D", "p", "q"},
         Result::Truth,
         RUN(x->addPI(x, d, "p", "q"))},
        {"addPIAfter",
         "addPIAfter",
         {"addPIAfter(VEXOCSRJ,String,String)", "D", "p", "q"},
         Result::Truth,
         RUN(x->addPIAfter(x, d, "p", "q"))},
        {"addPIBefore",
         "addPIBefore",
         {"addPIBefore(VEXOCSRJ,String,String)", "D", "p", "q"},
         Result::Truth,
         RUN(x->addPIBefore(x, d, "p", "q"))},
        {"addText",
         "addText",
         {"addText(VEXOCSRJ,String)", "D", "t"},
         Result::Truth,
         RUN(x->addText(x, d, "t"))},
        {"createXMLDocument",
         "createXMLDocument",
         {"createXMLDocument(String,String)", "r", "u"},
         Result::Document,
         RUN_WITHOUT_DOC(x->createXMLDocument(x, "r", "u"))},
        {"createXMLDocumentWithIDs",
         "createXMLDocument",
         {"createXMLDocument(String,String,String)", "r", "u", "p"},
         Result::Document,
         RUN_WITHOUT_DOC(x->createXMLDocumentWithIDs(x, "r", "u", "p"))},
        {"createXMLDocumentAllFields",
         "createXMLDocument",
         {"createXMLDocument(String,String,String,String,String,String)", "1", "null", "3", "null",
          "5", "6"},
         Result::Document,
         RUN_WITHOUT_DOC(x->createXMLDocumentAllFields(x, "1", nullptr, "3", nullptr, "5", "6"))},
        {"getAttribute",
         "getAttribute",
         {"getAttribute(VEXOCSRJ,String)", "D", "a"},
         Result::Text,
         RUN(x->getAttribute(x, d, "a"))},
        {"getAttributeWithKey",
         "getAttribute",
         {"getAttribute(VEXOCSRJ,String,String)", "D", "k", "a"},
         Result::Text,
         RUN(x->getAttributeWithKey(x, d, "k", "a"))},
        {"getCDATASection",
         "getCDATASection",
         {"getCDATASection(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->getCDATASection(x, d))},
        {"getComment",
         "getComment",
         {"getComment(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->getComment(x, d))},
        {"getCommentWithOccurrence",
         "getComment",
         {"getComment(VEXOCSRJ,int)", "D", "-3"},
         Result::Text,
         RUN(x->getCommentWithOccurrence(x, d, -3))},
        {"getCommentAfter",
         "getCommentAfter",
         {"getCommentAfter(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->getCommentAfter(x, d))},
        {"getCommentAfterWithOccurrence",
         "getCommentAfter",
         {"getCommentAfter(VEXOCSRJ,int)", "D", "0"},
         Result::Text,
         RUN(x->getCommentAfterWithOccurrence(x, d, 0))},
        {"getCommentBefore",
         "getCommentBefore",
         {"getCommentBefore(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->getCommentBefore(x, d))},
        {"getCommentBeforeWithOccurrence",
         "getCommentBefore",
         {"getCommentBefore(VEXOCSRJ,int)", "D", "2147483647"},
         Result::Text,
         RUN(x->getCommentBeforeWithOccurrence(x, d, 2147483647))},
        {"getElement",
         "getElement",
         {"getElement(VEXOCSRJ,String)", "D", "e"},
         Result::Truth,
         RUN(x->getElement(x, d, "e"))},
        {"getElementWithOccurrence",
         "getElement",
         {"getElement(VEXOCSRJ,String,int)", "D", "e", "2"},
         Result::Truth,
         RUN(x->getElementWithOccurrence(x, d, "e", 2))},
        {"getElementKeyName",
         "getElement",
         {"getElement(VEXOCSRJ,String,String)", "D", "k", "e"},
         Result::Truth,
         RUN(x->getElementKeyName(x, d, "k", "e"))},
        {"getElementKeyNameOccurrence",
         "getElement",
         {"getElement(VEXOCSRJ,String,String,int)", "D", "k", "e", "-1"},
         Result::Truth,
         RUN(x->getElementKeyNameOccurrence(x, d, "k", "e", -1))},
        {"getElementNext",
         "getElementNext",
         {"getElementNext(VEXOCSRJ,String)", "D", "e"},
         Result::Truth,
         RUN(x->getElementNext(x, d, "e"))},
        {"getElementText",
         "getElementText",
         {"getElementText(VEXOCSRJ,String)", "D", "e"},
         Result::Text,
         RUN(x->getElementText(x, d, "e"))},
        {"getElementTextWithOccurrence",
         "getElementText",
         {"getElementText(VEXOCSRJ,String,int)", "D", "e", "3"},
         Result::Text,
         RUN(x->getElementTextWithOccurrence(x, d, "e", 3))},
        {"getElementTextKeyName",
         "getElementText",
         {"getElementText(VEXOCSRJ,String,String)", "D", "k", "e"},
         Result::Text,
         RUN(x->getElementTextKeyName(x, d, "k", "e"))},
        {"getElementTextKeyNameOccurrence",
         "getElementText",
         {"getElementText(VEXOCSRJ,String,String,int)", "D", "k", "e", "4"},
         Result::Text,
         RUN(x->getElementTextKeyNameOccurrence(x, d, "k", "e", 4))},
        {"getElementTextWithKey",
         "getElementTextWithKey",
         {"getElementTextWithKey(VEXOCSRJ,String)", "D", "k"},
         Result::Text,
         RUN(x->getElementTextWithKey(x, d, "k"))},
        {"getElementWithKey",
         "getElementWithKey",
         {"getElementWithKey(VEXOCSRJ,String)", "D", "k"},
         Result::Truth,
         RUN(x->getElementWithKey(x, d, "k"))},
        {"getFirstElement",
         "getFirstElement",
         {"getFirstElement(VEXOCSRJ)", "D"},
         Result::Truth,
         RUN(x->getFirstElement(x, d))},
        {"getPI",
         "getPI",
         {"getPI(VEXOCSRJ,String)", "D", "p"},
         Result::Text,
         RUN(x->getPI(x, d, "p"))},
        {"getPIWithOccurrence",
         "getPI",
         {"getPI(VEXOCSRJ,String,int)", "D", "p", "5"},
         Result::Text,
         RUN(x->getPIWithOccurrence(x, d, "p", 5))},
        {"getPIAfter",
         "getPIAfter",
         {"getPIAfter(VEXOCSRJ,String)", "D", "p"},
         Result::Text,
         RUN(x->getPIAfter(x, d, "p"))},
        {"getPIAfterWithOccurrence",
         "getPIAfter",
         {"getPIAfter(VEXOCSRJ,String,int)", "D", "p", "6"},
         Result::Text,
         RUN(x->getPIAfterWithOccurrence(x, d, "p", 6))},
        {"getPIBefore",
         "getPIBefore",
         {"getPIBefore(VEXOCSRJ,String)", "D", "p"},
         Result::Text,
         RUN(x->getPIBefore(x, d, "p"))},
        {"getPIBeforeWithOccurrence",
         "getPIBefore",
         {"getPIBefore(VEXOCSRJ,String,int)", "D", "p", "7"},
         Result::Text,
         RUN(x->getPIBeforeWithOccurrence(x, d, "p", 7))},
        {"getText", "getText", {"getText(VEXOCSRJ)", "D"}, Result::Text, RUN(x->getText(x, d))},
        {"getTextWithOccurrence",
         "getText",
         {"getText(VEXOCSRJ,int)", "D", "8"},
         Result::Text,
         RUN(x->getTextWithOccurrence(x, d, 8))},
        {"parse",
         "parse",
         {"parse(VEXOCSRJ,String)", "D", "<x/>"},
         Result::None,
         RUN_VOID(x->parse(x, d, "<x/>"))},
        {"printWithDefaultFormat",
         "printWithFormat",
         {"printWithFormat(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->printWithDefaultFormat(x, d))},
        {"printWithFormat",
         "printWithFormat",
         {"printWithFormat(VEXOCSRJ,short,short)", "D", "-1", "32767"},
         Result::Text,
         RUN(x->printWithFormat(x, d, -1, 32767))},
        {"printWithoutFormat",
         "printWithoutFormat",
         {"printWithoutFormat(VEXOCSRJ)", "D"},
         Result::Text,
         RUN(x->printWithoutFormat(x, d))},
        {"removeNode",
         "removeNode",
         {"removeNode(VEXOCSRJ)", "D"},
         Result::Truth,
         RUN(x->removeNode(x, d))},
        {"setElementText",
         "setElementText",
         {"setElementText(VEXOCSRJ,String,String)", "D", "e", "t"},
         Result::Truth,
         RUN(x->setElementText(x, d, "e", "t"))},
        {"setText",
         "setText",
         {"setText(VEXOCSRJ,String)", "D", "t"},
         Result::Truth,
         RUN(x->setText(x, d, "t"))},
        {"setTextWithKey",
         "setText",
         {"setText(VEXOCSRJ,String,String)", "D", "k", "t"},
         Result::Truth,
         RUN(x->setTextWithKey(x, d, "k", "t"))},
        {"createXMLDocumentNoDoc",
         "createXMLDocument",
         {"createXMLDocument()"},
         Result::Document,
         RUN_WITHOUT_DOC(x->createXMLDocumentNoDoc(x))},
        {"parseNoDeclObtained",
         "parseNoDeclObtained",
         {"parseNoDeclObtained(VEXOCSRJ,String)", "D", "<x/>"},
         Result::None,
         RUN_VOID(x->parseNoDeclObtained(x, d, "<x/>"))},
    };
    // getElementsValues is left out of this table because it takes an array of names rather than a
    // document.
    return all;
}

// The document every case works on, and how Java shows it.
struct Fixture {
    // Members are built in declaration order: the runtime first, then the interface made with it,
    // then the document made through that interface. They are destroyed in reverse, so the runtime
    // outlives the other two.
    Runtime rt;
    Interface xml{create(rt.get())};
    // If the interface could not be made, doc stays null, and each test stops at its ASSERT_TRUE.
    Document doc{xml ? xml->createXMLDocumentNoDoc(xml.get()) : nullptr};
    // How the scripted class shows the fixture's document: "doc:" followed by the overload that
    // made it.
    std::string shown = "doc:createXMLDocument()";

    // Returns the case's expected call with each "D" argument replaced by shown.
    std::vector<std::string> expectedCall(const Case &c) const {
        std::vector<std::string> call = c.call;
        for (std::string &argument : call) {
            if (argument == "D") argument = shown;
        }
        return call;
    }
};

}  // namespace

TEST(EveryOperation, ReachesItsOwnOverloadWithItsArgumentsInOrder) {
    Fixture f;
    ASSERT_TRUE(f.xml && f.doc);
    // 53 cases, plus getElementsValues tested on its own, make up the 54 operations.
    EXPECT_EQ(cases().size(), 53u);  // with getElementsValues, the 54 operations
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.operation);
        void *result = c.run(f.xml.get(), f.doc.get());
        // Checks the call Java received before the result, so a wrong overload is reported even
        // when the result happens to look right.
        EXPECT_EQ(lastCall(), f.expectedCall(c));
        switch (c.result) {
        case Result::Truth: EXPECT_EQ(result, (void *)1); break;
        // The scripted class answers a text call with the overload it received, so the returned
        // text must equal call[0]. take frees it.
        case Result::Text: EXPECT_EQ(take(static_cast<char *>(result)), c.call[0]); break;
        // The new handle is wrapped so it is released. shown is switched to the new document, and
        // a getText call through the handle must then pass exactly that document. shown is
        // restored for the cases that follow.
        case Result::Document: {
            Document made(static_cast<BRXCSRC>(result));
            ASSERT_TRUE(made);
            Interface &xml = f.xml;
            f.shown = "doc:" + c.call[0];
            // The new handle holds the Java document that the creator answered.
            take(xml->getText(xml.get(), made.get()));
            EXPECT_EQ(lastCall()[1], f.shown);
            f.shown = "doc:createXMLDocument()";
            break;
        }
        case Result::None: break;
        }
    }
    // No record may be written when every call succeeds.
    EXPECT_EQ(f.rt.errorCount(), 0);
}

TEST(EveryOperation, AJavaExceptionGivesTheFailureValueAndOneExactRecord) {
    Fixture f;
    ASSERT_TRUE(f.xml && f.doc);
    // With failing on, every case must return nullptr (false, no text or no handle), leave exactly
    // one record and clear the exception.
    JavaBehaviour failing("failing");
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.operation);
        // Clearing before each case makes the count of 1 belong to this case alone.
        BRX_clearErrors(f.rt.get());
        std::string out = stdoutOf([&] { EXPECT_EQ(c.run(f.xml.get(), f.doc.get()), nullptr); });
        ASSERT_EQ(f.rt.errorCount(), 1);
        bool creator = c.result == Result::Document;
        // Creator failures record "CreateXMLDocument" as the function. All other entries record
        // their Java method name.
        EXPECT_STREQ(f.rt.error(0).function, creator ? "CreateXMLDocument" : c.javaMethod);
        EXPECT_STREQ(f.rt.error(0).code, "CIF2001");
        EXPECT_EQ(f.rt.error(0).message,
                  callFailure(c.operation, c.javaMethod, c.call[0] + " failed"));
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
        // Only parse shows the exception text by itself, at every level, from offset 0 and
        // from offset 60 when it is longer.
        std::string text = "java.lang.IllegalStateException: " + c.call[0] + " failed";
        // For parse the text is 33 characters of prefix plus 29 of "parse(VEXOCSRJ,String)
        // failed", 62 in all. That exceeds 60, so a second line shows the text from offset 60,
        // which is "ed".
        std::string shown =
            "error<" + text + ">\n" + (text.size() > 60 ? "error<" + text.substr(60) + ">\n" : "");
        // Every other entry, parseNoDeclObtained included, must print nothing.
        EXPECT_EQ(out, std::string(c.operation) == "parse" ? shown : "");
    }
}

TEST(EveryOperation, NullAndFalseAnswersLeaveNoRecord) {
    Fixture f;
    ASSERT_TRUE(f.xml && f.doc);
    // With nulls on, Java answers null or false and the binding records nothing.
    JavaBehaviour nulls("nulls");
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.operation);
        void *result = c.run(f.xml.get(), f.doc.get());
        // A creator still returns a handle when Java answers null, but that handle holds no
        // document.
        if (c.result == Result::Document) {
            // A null document still gives a handle, holding no document.
            Document made(static_cast<BRXCSRC>(result));
            ASSERT_TRUE(made);
            EXPECT_EQ(made->record->document, nullptr);
        } else {
            EXPECT_EQ(result, nullptr);
        }
    }
    EXPECT_EQ(f.rt.errorCount(), 0);
}

// At debug level 3, a failed call prints the entering line, the return-from-Java line and the
// record message, but no line for leaving.
TEST(Failures, AFailedCallWritesNoLeavingLineAndTheRecordAtLevel3) {
    Fixture f;
    JavaBehaviour failing("failing");
    std::string out = stdoutOf([&] {
        // The level is set inside the captured body, so only this call runs under it.
        DebugLevel debug(3);
        EXPECT_EQ(f.xml->getTextWithOccurrence(f.xml.get(), f.doc.get(), 1), nullptr);
    });
    EXPECT_EQ(out,
              "BRXXMLIC::getTextWithOccurrence: entering ...\n"
              "BRXXMLIC::getTextWithOccurrence: return from calling static Java method <getText> "
              "of class <" +
                  std::string(kClass) + ">\n" +
                  callFailure("getTextWithOccurrence", "getText", "getText(VEXOCSRJ,int) failed") +
                  "\n");
}

TEST(Failures, ParseShowsALongExceptionTextFromEachOffsetAtEveryLevel) {
    Fixture f;
    JavaBehaviour failing("failing");
    std::string exception = "java.lang.IllegalStateException: ";
    // The text is 130 - 33 = 97 characters long. It is then refilled with a..z in turn, so each
    // line from a different offset has different text and a wrong offset shows.
    std::string text(130 - exception.size(), 'e');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    FailureText failureText(text);
    std::string whole = exception + text;
    ASSERT_EQ(whole.size(), 130u);
    // A 130-character text gives three lines, from offsets 0, 60 and 120.
    std::string expected =
        "error<" + whole + ">\nerror<" + whole.substr(60) + ">\nerror<" + whole.substr(120) + ">\n";
    EXPECT_EQ(stdoutOf([&] { f.xml->parse(f.xml.get(), f.doc.get(), "<x/>"); }), expected);
    // parseNoDeclObtained prints nothing for the same failure, yet it still leaves a record, which
    // brings the count to two.
    EXPECT_EQ(stdoutOf([&] { f.xml->parseNoDeclObtained(f.xml.get(), f.doc.get(), "<x/>"); }), "");
    // The record holds the same text as the lines.
    ASSERT_EQ(f.rt.errorCount(), 2);
    EXPECT_EQ(f.rt.error(0).message, callFailure("parse", "parse", text));

    std::string longer(300, 'x');
    FailureText longest(longer);
    whole = exception + longer;
    expected.clear();
    // For the 333-character text, the test expects exactly five lines, from offsets 0 through 240.
    for (std::size_t offset : {0, 60, 120, 180, 240})
        expected += "error<" + whole.substr(offset) + ">\n";
    EXPECT_EQ(stdoutOf([&] { f.xml->parse(f.xml.get(), f.doc.get(), "<x/>"); }), expected);
}

TEST(Failures, ParseAtLevel1ShowsTheTextAndItsLengthOnly) {
    Fixture f;
    std::string out = stdoutOf([&] {
        DebugLevel debug(1);
        f.xml->parse(f.xml.get(), f.doc.get(), "<é/>");
    });
    // "<é/>" is five bytes because é takes two bytes in UTF-8, and the length line counts bytes,
    // not characters.
    EXPECT_EQ(out, "xml<<é/>>\nxml<5>\n");  // the length in bytes
}

TEST(ElementsValues, TheNamesReachJavaAsAVectorInOrder) {
    Fixture f;
    // The list of names ends at its first null entry.
    const char *names[] = {"A", "B", "C", nullptr};
    // With no valuesAnswer set, the answer gives back the names sent. takeValues reads three of
    // them.
    EXPECT_EQ(takeValues(f.xml->getElementsValues(f.xml.get(), names, "<t/>"), 3),
              (std::vector<std::optional<std::string>>{"A", "B", "C"}));
    EXPECT_EQ(lastCall(),
              (std::vector<std::string>{"getElementsValues(Vector,String)", "[A, B, C]", "<t/>"}));
    const char *none[] = {nullptr};
    // An empty list and a null list both send an empty Vector, and both give null.
    EXPECT_EQ(f.xml->getElementsValues(f.xml.get(), none, "<t/>"), nullptr);
    EXPECT_EQ(lastCall(),
              (std::vector<std::string>{"getElementsValues(Vector,String)", "[]", "<t/>"}));
    EXPECT_EQ(f.xml->getElementsValues(f.xml.get(), nullptr, "<u/>"), nullptr);
    EXPECT_EQ(lastCall(),
              (std::vector<std::string>{"getElementsValues(Vector,String)", "[]", "<u/>"}));
    EXPECT_EQ(f.rt.errorCount(), 0);
}

TEST(ElementsValues, NonStringsAndNullsLeaveTheirPlaceNull) {
    Fixture f;
    const char *names[] = {"A", nullptr};
    {
        // The Integer at index 1 and the null at index 3 become nullopt in the result, while the
        // string elements keep their places.
        ValuesAnswer answer({"one", "#", "three", std::nullopt, "five"});
        EXPECT_EQ(takeValues(f.xml->getElementsValues(f.xml.get(), names, "<t/>"), 5),
                  (std::vector<std::optional<std::string>>{"one", std::nullopt, "three",
                                                           std::nullopt, "five"}));
    }
    {
        // An empty answer gives null rather than an empty array.
        ValuesAnswer answer({});
        EXPECT_EQ(f.xml->getElementsValues(f.xml.get(), names, "<t/>"), nullptr);
    }
    {
        JavaBehaviour nulls("nulls");
        EXPECT_EQ(f.xml->getElementsValues(f.xml.get(), names, "<t/>"), nullptr);
    }
    EXPECT_EQ(f.rt.errorCount(), 0);
}

// Unlike the creators, this failure records the Java method name "getElementsValues" as the
// function.
TEST(ElementsValues, AJavaExceptionIsRecordedForTheStaticCall) {
    Fixture f;
    JavaBehaviour failing("failing");
    const char *names[] = {"A", nullptr};
    EXPECT_EQ(f.xml->getElementsValues(f.xml.get(), names, "<t/>"), nullptr);
    ASSERT_EQ(f.rt.errorCount(), 1);
    EXPECT_STREQ(f.rt.error(0).function, "getElementsValues");
    EXPECT_EQ(f.rt.error(0).message, callFailure("getElementsValues", "getElementsValues",
                                                 "getElementsValues(Vector,String) failed"));
}
