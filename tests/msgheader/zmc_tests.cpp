// The message binding against the real ZyrelMessage class.
#include "zmc_test_support.h"

#include "message_record.h"

#include <cstring>
#include <regex>
#include <thread>

using namespace zmctest;

namespace {

using StringGetter = char *(*BRXZMC::*)(BRXZMC *);
using StringSetter = int (*BRXZMC::*)(BRXZMC *, const char *);
using IntGetter = int (*BRXZMC::*)(BRXZMC *);
using IntSetter = int (*BRXZMC::*)(BRXZMC *, int);

// One row per text field. The name labels failures, and get and set point at the function-pointer
// members of BRXZMC, so they are called as (msg->*set)(msg, value). That lets one loop visit every
// field.
struct StringField {
    const char *name;
    StringGetter get;
    StringSetter set;
};

// This table drives both the round-trip loop and the XML copy test. A text field that is missing
// from this table is checked by neither.
const StringField kStringFields[] = {
    {"AckRequested", &BRXZMC::getAckRequested, &BRXZMC::setAckRequested},
    {"BodyCategory", &BRXZMC::getBodyCategory, &BRXZMC::setBodyCategory},
    {"BodyData", &BRXZMC::getBodyData, &BRXZMC::setBodyData},
    {"BodySecondaryType", &BRXZMC::getBodySecondaryType, &BRXZMC::setBodySecondaryType},
    {"BodyType", &BRXZMC::getBodyType, &BRXZMC::setBodyType},
    {"CorrelationID", &BRXZMC::getCorrelationID, &BRXZMC::setCorrelationID},
    {"DeliveryCategory", &BRXZMC::getDeliveryCategory, &BRXZMC::setDeliveryCategory},
    {"DestinationLogicalID", &BRXZMC::getDestinationLogicalID, &BRXZMC::setDestinationLogicalID},
    {"GroupStatus", &BRXZMC::getGroupStatus, &BRXZMC::setGroupStatus},
    {"MsgHeaderVersion", &BRXZMC::getMsgHeaderVersion, &BRXZMC::setMsgHeaderVersion},
    {"MsgType", &BRXZMC::getMsgType, &BRXZMC::setMsgType},
    {"ProcessingCategory", &BRXZMC::getProcessingCategory, &BRXZMC::setProcessingCategory},
    {"PublicationTopic", &BRXZMC::getPublicationTopic, &BRXZMC::setPublicationTopic},
    {"QosPolicy", &BRXZMC::getQosPolicy, &BRXZMC::setQosPolicy},
    {"RespondToLogicalID", &BRXZMC::getRespondToLogicalID, &BRXZMC::setRespondToLogicalID},
    {"SessionID", &BRXZMC::getSessionID, &BRXZMC::setSessionID},
    {"SourceLogicalID", &BRXZMC::getSourceLogicalID, &BRXZMC::setSourceLogicalID},
    {"TransactionID", &BRXZMC::getTransactionID, &BRXZMC::setTransactionID},
    {"UniqueMsgID", &BRXZMC::getUniqueMsgID, &BRXZMC::setUniqueMsgID},
    {"UserArea", &BRXZMC::getUserArea, &BRXZMC::setUserArea},
};

// Same shape for the integer fields, except that the getter returns the int itself rather than a
// heap copy.
struct IntField {
    const char *name;
    IntGetter get;
    IntSetter set;
};

// The XML test sets each of these four fields to -42 and expects -42 back from the parsed message.
const IntField kIntFields[] = {
    {"AckRequestedIntValue", &BRXZMC::getAckRequestedIntValue, &BRXZMC::setAckRequestedIntValue},
    {"ExpirationTimeStamp", &BRXZMC::getExpirationTimeStamp, &BRXZMC::setExpirationTimeStamp},
    {"MsgSize", &BRXZMC::getMsgSize, &BRXZMC::setMsgSize},
    {"TimeStamp", &BRXZMC::getTimeStamp, &BRXZMC::setTimeStamp},
};

// Reads a no-argument long method ("()J") directly on the Java object behind msg, without going
// through the binding, so the test sees what the binding actually stored. A pending exception
// fails the expectation, but the value is still returned.
jlong javaLong(BRXZMC *msg, const char *getter) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = env->GetObjectClass(javaMessageOf(msg));
    jlong value = env->CallLongMethod(javaMessageOf(msg), env->GetMethodID(cls, getter, "()J"));
    EXPECT_FALSE(env->ExceptionCheck());
    return value;
}

// Calls a void setter that takes a long ("(J)V") on the Java side, so the test can store values
// wider than 32 bits, which the int setters cannot express.
void setJavaLong(BRXZMC *msg, const char *setter, jlong value) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = env->GetObjectClass(javaMessageOf(msg));
    env->CallVoidMethod(javaMessageOf(msg), env->GetMethodID(cls, setter, "(J)V"), value);
    EXPECT_FALSE(env->ExceptionCheck());
}

// Reads the raw Java boolean ("()Z") that the binding's int setter produced.
jboolean javaEncryption(BRXZMC *msg) {
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    jclass cls = env->GetObjectClass(javaMessageOf(msg));
    jboolean value = env->CallBooleanMethod(javaMessageOf(msg),
                                            env->GetMethodID(cls, "getEncryptionStatus", "()Z"));
    EXPECT_FALSE(env->ExceptionCheck());
    return value;
}

}  // namespace

// With no runtime given, create makes its own. fmrtInternalFlag is 1 to mark that ownership, env
// starts null, and the live count rises by exactly one. After reset the count must fall back to
// before, so a runtime left behind by the delete shows up as before + 1.
TEST(MessageObject, CreateWithoutRuntimeOwnsExactlyOneNewOne) {
    int before = BRXRT_liveCount();
    Message msg = create();
    ASSERT_TRUE(msg);
    ASSERT_NE(msg->fmrtInternalFlag, nullptr);
    EXPECT_EQ(*msg->fmrtInternalFlag, 1);
    EXPECT_NE(msg->fmrt, nullptr);
    EXPECT_EQ(msg->env, nullptr);
    EXPECT_NE(msg->record, nullptr);
    EXPECT_EQ(BRXRT_liveCount(), before + 1);
    msg.reset();
    EXPECT_EQ(BRXRT_liveCount(), before);
}

// With a caller's runtime, the flag is 0 and ZMC_delete must leave the live count unchanged. The
// raw pointer is deleted by hand so the count can be checked before rt itself is destroyed at the
// end of the scope.
TEST(MessageObject, CreateWithCallersRuntimeLeavesItToTheCaller) {
    Runtime rt;
    BRXZMC *msg = BRXZMC_create(rt.get(), "SRC", "TYPE");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->fmrt, rt.get());
    EXPECT_EQ(*msg->fmrtInternalFlag, 0);
    int live = BRXRT_liveCount();
    msg->ZMC_delete(msg);
    EXPECT_EQ(BRXRT_liveCount(), live);
    // The runtime is still the caller's and works.
    BRX_setErrorMsg(rt.get(), "f", "m", "c", "s", "s", 1, "d", "t");
    EXPECT_EQ(rt.errorCount(), 1);
}

// Viewed as an array of void pointers, slot 3 of each record holds that object's own Java object.
// Slots 1 to 58 must otherwise be identical between two messages. Slot 0 is not compared, and
// failures print field + 1 as a 1-based position.
TEST(MessageObject, ObjectsShareTheMethodTableButNotTheirJavaObjects) {
    Message a = create(), b = create();
    auto *ra = static_cast<void **>(a->record);
    auto *rb = static_cast<void **>(b->record);
    EXPECT_NE(ra, rb);
    EXPECT_NE(ra[3], rb[3]);
    EXPECT_FALSE(
        jvmtest::env()->IsSameObject(static_cast<jobject>(ra[3]), static_cast<jobject>(rb[3])));
    for (int field = 1; field < 59; ++field) {
        if (field == 3) continue;  // the Java object
        EXPECT_EQ(ra[field], rb[field]) << "record field " << field + 1;
    }
}

// The two constructor strings come back as SourceLogicalID and MsgType.
TEST(MessageObject, ConstructorReceivesTheTwoStrings) {
    Message msg = create(nullptr, "ORDERS", "ORDER.CREATE");
    EXPECT_EQ(take(msg->getSourceLogicalID(msg.get())), "ORDERS");
    EXPECT_EQ(take(msg->getMsgType(msg.get())), "ORDER.CREATE");
}

// At level 3, deleting null prints only the entering line. The real msg is untouched and is still
// freed later by its own deleter.
TEST(MessageObject, DeleteOfNullOnlyTracesEntering) {
    Message msg = create();
    DebugLevel debug(3);
    EXPECT_EQ(stdoutOf([&] { msg->ZMC_delete(nullptr); }), "ZMC::ZMC_delete: entering ...\n");
}

// For each field, a value with XML-special characters and a two-byte UTF-8 character must
// round-trip unchanged, and every setter returns 1. The empty string reads back as empty, not as
// null. After setting null, the getter reads back no value, except for UniqueMsgID, which falls
// back to the default ID.
TEST(Accessors, EveryStringFieldKeepsWhatWasSet) {
    Message msg = create();
    for (const StringField &field : kStringFields) {
        SCOPED_TRACE(field.name);
        std::string value = std::string("value of ") + field.name + " <&> \xc3\xa9";
        EXPECT_EQ((msg.get()->*field.set)(msg.get(), value.c_str()), 1);
        EXPECT_EQ(take((msg.get()->*field.get)(msg.get())), value);
        EXPECT_EQ((msg.get()->*field.set)(msg.get(), ""), 1);
        EXPECT_EQ(take((msg.get()->*field.get)(msg.get())), "");
        EXPECT_EQ((msg.get()->*field.set)(msg.get(), nullptr), 1);
        // A message without an ID of its own reports its default one.
        std::optional<std::string> unset = field.get == &BRXZMC::getUniqueMsgID
                                               ? take(msg->getDefaultUniqueID(msg.get()))
                                               : std::nullopt;
        EXPECT_EQ(take((msg.get()->*field.get)(msg.get())), unset);
    }
}

// Each getter call hands out a fresh heap buffer that the caller frees. Two calls give different
// pointers holding equal text.
TEST(Accessors, GettersReturnDistinctCopies) {
    Message msg = create();
    char *first = msg->getDefaultUniqueID(msg.get());
    char *second = msg->getDefaultUniqueID(msg.get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, second);
    std::free(first);
    std::free(second);
}

// Every integer field must keep the whole 32-bit range, including both INT32_MIN and INT32_MAX.
TEST(Accessors, IntegerFieldsKeepWhatWasSet) {
    Message msg = create();
    for (const IntField &field : kIntFields) {
        SCOPED_TRACE(field.name);
        for (int value : {0, 1, -1, 123456, INT32_MIN, INT32_MAX}) {
            EXPECT_EQ((msg.get()->*field.set)(msg.get(), value), 1);
            EXPECT_EQ((msg.get()->*field.get)(msg.get()), value);
        }
    }
}

// Going to Java, an int is widened with its sign, so -1 stays -1. Coming back, only the low 32
// bits survive. For example, (1<<32)+5 reads as 5, and (1<<32)+0x80000000 has the low word
// 0x80000000, which reads as INT32_MIN.
TEST(Conversions, JavaLongsCrossAsTheirLow32BitsSigned) {
    Message msg = create();
    for (int value : {-1, -2, INT32_MIN}) {
        EXPECT_EQ(msg->setMsgSize(msg.get(), value), 1);
        EXPECT_EQ(javaLong(msg.get(), "getMsgSize"), value);
    }

    setJavaLong(msg.get(), "setMsgSize", (jlong{1} << 32) + 5);
    EXPECT_EQ(msg->getMsgSize(msg.get()), 5);
    setJavaLong(msg.get(), "setTimeStamp", (jlong{1} << 32) + 0x80000000LL);
    EXPECT_EQ(msg->getTimeStamp(msg.get()), INT32_MIN);
    setJavaLong(msg.get(), "setExpirationTimeStamp", -1);
    EXPECT_EQ(msg->getExpirationTimeStamp(msg.get()), -1);
}

// The setter keeps only the low byte of the int. So 256 (0x100) becomes false, 257 becomes true,
// -1 (low byte 0xFF) becomes true, and 2 becomes true. Whatever was stored, the getter reports
// just 1 or 0.
TEST(Conversions, TruthValuesUseTheLow8Bits) {
    Message msg = create();
    struct Case {
        int in;
        jboolean java;
    } cases[] = {{1, JNI_TRUE},   {0, JNI_FALSE}, {256, JNI_FALSE},
                 {257, JNI_TRUE}, {-1, JNI_TRUE}, {2, JNI_TRUE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(msg->setEncryptionStatus(msg.get(), c.in), 1);
        EXPECT_EQ(javaEncryption(msg.get()), c.java);
        EXPECT_EQ(msg->getEncryptionStatus(msg.get()), c.java ? 1 : 0);
    }
}

// msg itself is valid; only the object argument, or the XML text, is null. Each kind of call
// answers null or -1 and records nothing, neither in rt nor in the count that
// BRX_errorCount(nullptr) reports.
TEST(NullArguments, EveryKindOfOperationRefusesANullObject) {
    Runtime rt;
    int before = BRX_errorCount(nullptr);
    Message msg = create(rt.get());
    EXPECT_EQ(msg->getAckRequested(nullptr), nullptr);
    EXPECT_EQ(msg->getAckRequestedIntValue(nullptr), -1);
    EXPECT_EQ(msg->getEncryptionStatus(nullptr), -1);
    EXPECT_EQ(msg->getMsgSize(nullptr), -1);
    EXPECT_EQ(msg->setBodyType(nullptr, "x"), -1);
    EXPECT_EQ(msg->setAckRequestedIntValue(nullptr, 1), -1);
    EXPECT_EQ(msg->setEncryptionStatus(nullptr, 1), -1);
    EXPECT_EQ(msg->setTimeStamp(nullptr, 1), -1);
    EXPECT_EQ(msg->createReplyMsg(nullptr, "a", "b", "c", "d", "e"), nullptr);
    EXPECT_EQ(msg->createXMLZyrelMsg(nullptr), nullptr);
    EXPECT_EQ(msg->parseXMLToAttrib(nullptr, "<x/>"), -1);
    EXPECT_EQ(msg->parseXMLToAttrib(msg.get(), nullptr), -1);
    EXPECT_EQ(rt.errorCount(), 0);
    EXPECT_EQ(BRX_errorCount(nullptr), before);
}

// When the object is null, no leaving line follows the entering line.
TEST(NullArguments, OnlyTheEnteringLineIsTraced) {
    DebugLevel level(3);
    Message msg = create();
    std::string out = stdoutOf([&] { EXPECT_EQ(msg->getBodyType(nullptr), nullptr); });
    EXPECT_EQ(out, "ZMC::getBodyType: entering ...\n");
}

// The return value is the level that was passed in.
TEST(Tracing, SetDebugReturnsTheLevel) {
    EXPECT_EQ(BRXZMC_setDebug(5), 5);
    EXPECT_EQ(BRXZMC_setDebug(0), 0);
}

// For every level from -1 to 2 the output is empty. The message is created inside the captured
// lambda so that create's own trace is counted too.
TEST(Tracing, NothingIsWrittenBelowLevel3) {
    for (int level : {-1, 0, 1, 2}) {
        DebugLevel debug(level);
        std::string out = stdoutOf([] {
            Message msg = create();
            take(msg->getBodyType(msg.get()));
            msg->setBodyType(msg.get(), "x");
        });
        EXPECT_EQ(out, "") << "level " << level;
    }
}

// Levels 3 and 4 give exactly the same three lines, and the Java method that is called has the
// same name as the accessor.
TEST(Tracing, AGetterWritesEnteringReturnAndLeavingLines) {
    Message msg = create();
    msg->setBodyType(msg.get(), "B");
    for (int level : {3, 4}) {
        DebugLevel debug(level);
        std::string out = stdoutOf([&] { take(msg->getBodyType(msg.get())); });
        EXPECT_EQ(out,
                  "ZMC::getBodyType: entering ...\n"
                  "ZMC::getBodyType: return from calling Java method <getBodyType> of class "
                  "<com.tarvik.zyrel.adapters.tuk.kfs.ZyrelMessage>\n"
                  "ZMC::getBodyType: leaving ...\n");
    }
}

// getUserArea writes five lines. The test checks the third, which shows a hex reference, the
// fourth, which shows the text, and the closing leaving line.
TEST(Tracing, GetUserAreaAlsoTracesTheReferenceAndTheText) {
    Message msg = create();
    msg->setUserArea(msg.get(), "area 51");
    DebugLevel debug(3);
    std::vector<std::string> out = lines(stdoutOf([&] { take(msg->getUserArea(msg.get())); }));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(std::regex_match(
        out[2], std::regex("ZMC::getUserArea: calling GetStringUTFChars  <[0-9a-f]+>")))
        << out[2];
    EXPECT_EQ(out[3], "ZMC::getUserArea: back from calling GetStringUTFChars  userarea<area 51>");
    EXPECT_EQ(out[4], "ZMC::getUserArea: leaving ...");
}

// A 5000-byte area comes back whole from the getter, but its trace line is cut to 999 characters.
// The trace text is bounded, while the returned copy is not.
TEST(Tracing, ALongUserAreaIsCutToTheTraceBuffer) {
    Message msg = create();
    std::string area(5000, 'u');
    msg->setUserArea(msg.get(), area.c_str());
    DebugLevel debug(3);
    std::string text;
    std::vector<std::string> out =
        lines(stdoutOf([&] { text = take(msg->getUserArea(msg.get())).value(); }));
    EXPECT_EQ(text, area);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[3].size(), 999u);
}

// The first message is created before capture starts. The second create shows no class lookup and
// no MonitorEnter, yet it still runs initZMC2ZMJ and sets its JNIEnv, so the lookups made by the
// first create are reused.
TEST(Tracing, ASecondCreateLooksNothingUp) {
    Message first = create();
    DebugLevel debug(3);
    std::string out = stdoutOf([] { Message second = create(); });
    EXPECT_EQ(out.find("Getting Java class"), std::string::npos) << out;
    EXPECT_EQ(out.find("MonitorEnter"), std::string::npos) << out;
    EXPECT_NE(out.find("ZMC::initZMC2ZMJ: entering ...\n"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("ZMC::ZMC_create: Set JNIEnv <[0-9a-f]+>\n")))
        << out;
}

// An empty XML text makes the Java parse throw. The call then returns 0 rather than -1, and
// exactly one error record is made, with code CIF2001, the source file name twice, a positive
// line, fixed-shape date and time texts, and a message naming the exception and the Java method.
TEST(Errors, AJavaExceptionLeavesOneExactRecord) {
    Runtime rt;
    Message msg = create(rt.get());
    DebugLevel debug(3);
    std::string out = stdoutOf([&] { EXPECT_EQ(msg->parseXMLToAttrib(msg.get(), ""), 0); });
    ASSERT_EQ(rt.errorCount(), 1);
    const BRXErrorRecord &record = rt.error(0);
    EXPECT_STREQ(record.function, "parseXMLToAttrib");
    EXPECT_STREQ(record.code, "CIF2001");
    EXPECT_STREQ(record.file, "BRXZMC.cpp");
    EXPECT_STREQ(record.file2, "BRXZMC.cpp");
    EXPECT_GT(record.line, 0);
    EXPECT_TRUE(std::regex_match(record.date, std::regex("[A-Z][a-z]{2} [ 123][0-9] [0-9]{4}")));
    EXPECT_TRUE(std::regex_match(record.time, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    EXPECT_TRUE(std::regex_match(
        record.message, std::regex("ZMC::parseXMLToAttrib: Java Exception "
                                   "<java\\.lang\\.[A-Za-z]+Exception: .+> when calling "
                                   "method <parseXMLToAttrib> of class "
                                   "<com\\.tarvik\\.zyrel\\.adapters\\.tuk\\.kfs\\.ZyrelMessage>")))
        << record.message;
    // The message is also written at level 3, and nothing is left pending in the JVM.
    EXPECT_NE(out.find(std::string(record.message) + "\n"), std::string::npos);
    // The exception must be cleared after it is recorded; otherwise the following JNI calls on
    // this thread would run with it still pending. The set and get after it show that the object
    // still works.
    EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    // The object stays usable.
    EXPECT_EQ(msg->setBodyType(msg.get(), "after"), 1);
    EXPECT_EQ(take(msg->getBodyType(msg.get())), "after");
}

// With all five optional arguments null, the reply uses the caller's runtime (flag 0). Its
// CorrelationID is the original's UniqueMsgID, its destination is the original's source, and it
// gets a new ID. Deleting it leaves the original intact and records no error.
TEST(Reply, AnswersTheMessageWithItsOwnJavaObject) {
    Runtime rt;
    Message msg = create(rt.get(), "ORDERS", "ORDER.CREATE");
    std::string id = take(msg->getUniqueMsgID(msg.get())).value();
    Message reply(msg->createReplyMsg(msg.get(), nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->fmrt, rt.get());
    EXPECT_EQ(*reply->fmrtInternalFlag, 0);
    EXPECT_EQ(take(reply->getCorrelationID(reply.get())), id);
    EXPECT_EQ(take(reply->getDestinationLogicalID(reply.get())), "ORDERS");
    EXPECT_NE(take(reply->getUniqueMsgID(reply.get())), id);

    reply.reset();
    EXPECT_EQ(take(msg->getSourceLogicalID(msg.get())), "ORDERS");
    EXPECT_EQ(rt.errorCount(), 0);
}

// The reply is built by reading SourceLogicalID, then MsgType, then creating a message, in that
// order. Debug is set to 0 inside the lambda so that the reply's deletion at the lambda's end adds
// nothing after the leaving line.
TEST(Reply, TraceContainsTheCallsThatBuildTheReply) {
    Message msg = create();
    DebugLevel debug(3);
    std::string out = stdoutOf([&] {
        Message reply(msg->createReplyMsg(msg.get(), "a", "b", "c", "d", "e"));
        EXPECT_TRUE(reply);
        BRXZMC_setDebug(0);
    });
    std::vector<std::string> got = lines(out);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front(), "ZMC::createReplyMsg: entering ...");
    EXPECT_EQ(got.back(), "ZMC::createReplyMsg: leaving ...");
    std::size_t source = out.find("ZMC::getSourceLogicalID: leaving ...");
    std::size_t type = out.find("ZMC::getMsgType: leaving ...");
    std::size_t created = out.find("ZMC::ZMC_create: leaving ...");
    EXPECT_LT(source, type);
    EXPECT_LT(type, created);
    EXPECT_NE(created, std::string::npos);
}

// Every string field gets text with angle brackets, an ampersand and quotes, then BodyCategory is
// set back to null, every int is set to -42 and encryption to 1. A message created with other
// source and type strings parses the XML. Every field, including the null one, must then read the
// same as the original's.
TEST(Xml, TheXmlFormCarriesEveryFieldToAnotherMessage) {
    Message from = create(nullptr, "ORDERS", "ORDER.CREATE");
    for (const StringField &field : kStringFields) {
        std::string value = std::string("<") + field.name + "> & \"quoted\"";
        (from.get()->*field.set)(from.get(), value.c_str());
    }
    from->setBodyCategory(from.get(), nullptr);
    for (const IntField &field : kIntFields) (from.get()->*field.set)(from.get(), -42);
    from->setEncryptionStatus(from.get(), 1);

    std::optional<std::string> xml = take(from->createXMLZyrelMsg(from.get()));
    ASSERT_TRUE(xml);
    Message to = create(nullptr, "OTHER", "OTHER");
    ASSERT_EQ(to->parseXMLToAttrib(to.get(), xml->c_str()), 1);
    for (const StringField &field : kStringFields) {
        EXPECT_EQ(take((to.get()->*field.get)(to.get())),
                  take((from.get()->*field.get)(from.get())))
            << field.name;
    }
    for (const IntField &field : kIntFields)
        EXPECT_EQ((to.get()->*field.get)(to.get()), -42) << field.name;
    EXPECT_EQ(to->getEncryptionStatus(to.get()), 1);
}

// Four lines in all. The second line shows the JNIEnv, the c2Jem handle and the Java method name.
TEST(Xml, CreateXmlTracesWhereItCalls) {
    Message msg = create();
    DebugLevel debug(3);
    std::vector<std::string> out =
        lines(stdoutOf([&] { take(msg->createXMLZyrelMsg(msg.get())); }));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_TRUE(std::regex_match(
        out[1], std::regex("ZMC::createXMLZyrelMsg:  env<[0-9a-f]+> c2Jem<[0-9a-f]+> "
                           "createXMLZyrelMsg<createXMLZyrelMsg>")))
        << out[1];
}

// Many operations on a thread that never returns to Java: any local reference left behind
// would pile up and -Xcheck:jni would report it.
TEST(References, ALongLoopOnANativeThreadKeepsNoLocalReferences) {
    // The loop mixes a string setter, a string getter, an int getter, an encryption setter fed
    // with i (so some low bytes are 0), and a second string getter, then makes one reply and one
    // XML form. The messages are destroyed inside the thread before join. An ASSERT here returns
    // only from the lambda.
    std::thread worker([] {
        Message msg = create();
        ASSERT_TRUE(msg);
        for (int i = 0; i < 20000; ++i) {
            switch (i % 5) {
            case 0: msg->setBodyData(msg.get(), "data"); break;
            case 1: take(msg->getBodyData(msg.get())); break;
            case 2: msg->getMsgSize(msg.get()); break;
            case 3: msg->setEncryptionStatus(msg.get(), i); break;
            case 4: take(msg->getQosPolicy(msg.get())); break;
            }
        }
        Message reply(msg->createReplyMsg(msg.get(), "a", nullptr, "c", nullptr, "e"));
        EXPECT_TRUE(reply);
        take(msg->createXMLZyrelMsg(msg.get()));
    });
    worker.join();
}

// BRXZMC_version(1) must return text that names the binding's source file.
TEST(Version, ReportsTheLibrarysSource) {
    const char *text = BRXZMC_version(1);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "BRXZMC.cpp"), nullptr) << text;
}
