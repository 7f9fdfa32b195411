// The message binding against a message class that throws or returns null on request.
#include "zmc_test_support.h"

#include <regex>

using namespace zmctest;

namespace {

// The class name in the slash-separated form used by FindClass; the expected messages below also
// spell it with dots.
constexpr const char *kClass = "com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage";

// Switches the scripted Java class's behaviour for the length of a scope.
class JavaBehaviour {
public:
    // The static boolean is set when the scope opens and always cleared when it closes, so the
    // scripted behaviour can't carry over into the next test.
    JavaBehaviour(const char *field, bool on) : field_(field) { set(on); }
    ~JavaBehaviour() { set(false); }

private:
    void set(bool on) {
        JNIEnv *env = jvmtest::env();
        // A local frame for each call releases the class reference it looks up.
        jvmtest::LocalFrame frame;
        jclass cls = env->FindClass(kClass);
        env->SetStaticBooleanField(cls, env->GetStaticFieldID(cls, field_, "Z"), on);
    }
    const char *field_;
};

// The arguments the Java class last received, "null" for a null reference.
std::vector<std::string> lastJavaArguments() {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = env->FindClass(kClass);
    // The Java class keeps the arguments of its last call in a static String[] named
    // lastArguments.
    auto array = static_cast<jobjectArray>(env->GetStaticObjectField(
        cls, env->GetStaticFieldID(cls, "lastArguments", "[Ljava/lang/String;")));
    std::vector<std::string> result;
    for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
        auto text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        // A null element is recorded as the text "null", so a null reference and the string "null"
        // can't be told apart here.
        if (!text) {
            result.emplace_back("null");
            continue;
        }
        const char *chars = env->GetStringUTFChars(text, nullptr);
        result.emplace_back(chars);
        env->ReleaseStringUTFChars(text, chars);
    }
    return result;
}

std::string callMessage(const char *method) {
    // The exact record text the binding writes when the named method throws the
    // IllegalStateException "<method> failed" that the scripted class raises.
    return std::string("ZMC::") + method +
           ": Java Exception <java.lang.IllegalStateException: " + method +
           " failed> when calling method <" + method +
           "> of class <com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage>";
}

}  // namespace

TEST(JavaExceptions, EachKindOfOperationGivesItsFailureValueAndOneRecord) {
    Runtime rt;
    Message msg = create(rt.get());
    ASSERT_TRUE(msg);
    BRXZMC *m = msg.get();
    JavaBehaviour failing("failing", true);
    // Each case calls one method through m's function pointers and gives the value that method
    // returns when Java throws: 0 for some methods and -1 for others.
    struct Case {
        const char *method;
        std::function<long()> call;
        long failure;
    } cases[] = {
        {"getAckRequested", [&] { return (long)m->getAckRequested(m); }, 0},
        {"getAckRequestedIntValue", [&] { return (long)m->getAckRequestedIntValue(m); }, -1},
        {"getEncryptionStatus", [&] { return (long)m->getEncryptionStatus(m); }, -1},
        {"getTimeStamp", [&] { return (long)m->getTimeStamp(m); }, -1},
        {"getUserArea", [&] { return (long)m->getUserArea(m); }, 0},
        {"setBodyType", [&] { return (long)m->setBodyType(m, "x"); }, 0},
        {"setAckRequestedIntValue", [&] { return (long)m->setAckRequestedIntValue(m, 3); }, 0},
        {"setEncryptionStatus", [&] { return (long)m->setEncryptionStatus(m, 1); }, 0},
        {"setMsgSize", [&] { return (long)m->setMsgSize(m, 3); }, 0},
        {"parseXMLToAttrib", [&] { return (long)m->parseXMLToAttrib(m, "<x/>"); }, 0},
        {"createXMLZyrelMsg", [&] { return (long)m->createXMLZyrelMsg(m); }, 0},
        {"createReplyMsg", [&] { return (long)m->createReplyMsg(m, "a", "b", "c", "d", "e"); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // Errors are cleared before each case, so the count afterwards belongs to this single
        // call.
        BRX_clearErrors(rt.get());
        EXPECT_EQ(c.call(), c.failure);
        ASSERT_EQ(rt.errorCount(), 1);
        EXPECT_STREQ(rt.error(0).function, c.method);
        EXPECT_STREQ(rt.error(0).code, "CIF2001");
        EXPECT_EQ(rt.error(0).message, callMessage(c.method));
        // The binding must not leave the Java exception pending after it records the failure.
        EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    }
}

TEST(JavaExceptions, AFailedGetterWritesNoLeavingLine) {
    Message msg = create();
    JavaBehaviour failing("failing", true);
    DebugLevel debug(3);
    // At debug level 3 a failed getter writes exactly three lines: an entering line, a line that
    // isn't checked here, and the error text, with no leaving line.
    std::vector<std::string> out =
        lines(stdoutOf([&] { EXPECT_EQ(msg->getBodyData(msg.get()), nullptr); }));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "ZMC::getBodyData: entering ...");
    EXPECT_EQ(out[2], callMessage("getBodyData"));
}

TEST(JavaNulls, NullResultsGiveNullWithoutRecordOrLeavingLine) {
    Runtime rt;
    Message msg = create(rt.get());
    JavaBehaviour nulls("nulls", true);
    DebugLevel debug(3);
    std::string out = stdoutOf([&] {
        EXPECT_EQ(msg->getMsgType(msg.get()), nullptr);
        EXPECT_EQ(msg->createXMLZyrelMsg(msg.get()), nullptr);
        EXPECT_EQ(msg->createReplyMsg(msg.get(), nullptr, nullptr, nullptr, nullptr, nullptr),
                  nullptr);
    });
    EXPECT_EQ(rt.errorCount(), 0);
    // A null result from getMsgType or createXMLZyrelMsg writes no leaving line, but
    // createReplyMsg still writes one.
    EXPECT_EQ(out.find("ZMC::getMsgType: leaving"), std::string::npos);
    EXPECT_EQ(out.find("ZMC::createXMLZyrelMsg: leaving"), std::string::npos);
    EXPECT_NE(out.find("ZMC::createReplyMsg: leaving ..."), std::string::npos);
    // The five null C strings passed to createReplyMsg reached Java as five null references.
    EXPECT_EQ(lastJavaArguments(),
              (std::vector<std::string>{"null", "null", "null", "null", "null"}));
}

TEST(Construction, NullAndEmptyStringsReachJavaAsNull) {
    // A null source with an empty type, and an empty source with a null type: in both cases Java
    // receives two nulls.
    for (auto [source, type] :
         {std::pair<const char *, const char *>{nullptr, ""}, {"", nullptr}}) {
        Message msg = create(nullptr, source, type);
        ASSERT_TRUE(msg);
        EXPECT_EQ(lastJavaArguments(), (std::vector<std::string>{"null", "null"}));
    }
}

TEST(Construction, AFailingConstructorIsRecordedInTheCallersRuntime) {
    Runtime rt;
    JavaBehaviour failing("failing", true);
    // A constructor that throws gives a null handle, and the record goes to the runtime passed to
    // the create call.
    EXPECT_EQ(BRXZMC_create(rt.get(), "a", "b"), nullptr);
    ASSERT_EQ(rt.errorCount(), 1);
    EXPECT_STREQ(rt.error(0).function, "ZMC_create");
    EXPECT_STREQ(
        rt.error(0).message,
        "ZMC::ZMC_create: Java Exception <java.lang.IllegalStateException: <init> failed> "
        "when instantiating object for class <com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage>");
}

TEST(Construction, WithoutARuntimeTheRecordGoesToTheProcessList) {
    // The process-wide list is cleared first, so that the count of one checked below belongs to
    // this create call.
    BRX_clearErrors(nullptr);
    JavaBehaviour failing("failing", true);
    EXPECT_EQ(BRXZMC_create(nullptr, "a", "b"), nullptr);
    ASSERT_EQ(BRX_errorCount(nullptr), 1);
    EXPECT_STREQ(BRX_errorAt(nullptr, 0)->function, "ZMC_create");
}
