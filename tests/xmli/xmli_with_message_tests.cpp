// The message and XML bindings in one process: each library keeps its own debug level and
// method table, and a message's XML form travels through an XML document and back.
#include "BRXZMC.h"
#include "xmli_test_support.h"

using namespace xmlitest;

namespace {

// Lets unique_ptr free a message through the message's own delete function pointer.
struct MessageDeleter {
    void operator()(BRXZMC *msg) const { msg->ZMC_delete(msg); }
};
using Message = std::unique_ptr<BRXZMC, MessageDeleter>;

}  // namespace

// Debug is raised for one library at a time while both are called. Level 3 gives three lines per
// call, so six lines in all prove that each call traced only under its own library's level. Both
// levels are reset to 0 inside the capture.
TEST(TwoBindings, EachKeepsItsOwnDebugLevel) {
    Message msg(BRXZMC_create(nullptr, "SRC", "TYPE"));
    Interface xml = create();
    ASSERT_TRUE(msg && xml);
    Document doc(xml->createXMLDocument(xml.get(), "R", ""));
    std::string out = stdoutOf([&] {
        BRXZMC_setDebug(3);
        take(msg->getMsgType(msg.get()));
        xml->getFirstElement(xml.get(), doc.get());
        BRXZMC_setDebug(0);
        BRXXMLIC_setDebug(3);
        take(msg->getMsgType(msg.get()));
        xml->getFirstElement(xml.get(), doc.get());
        BRXXMLIC_setDebug(0);
    });
    std::vector<std::string> seen = lines(out);
    ASSERT_EQ(seen.size(), 6u) << out;
    EXPECT_EQ(seen[0], "ZMC::getMsgType: entering ...");
    EXPECT_EQ(seen[2], "ZMC::getMsgType: leaving ...");
    EXPECT_EQ(seen[3], "BRXXMLIC::getFirstElement: entering ...");
    EXPECT_EQ(seen[5], "BRXXMLIC::getFirstElement: leaving ...");
}

// The two objects point to different tables, and entry 2 of each must be the same class as the
// Java class of its own binding.
TEST(TwoBindings, EachHasItsOwnMethodTable) {
    Message msg(BRXZMC_create(nullptr, "SRC", "TYPE"));
    Interface xml = create();
    ASSERT_TRUE(msg && xml);
    auto *messageRecord = static_cast<void **>(msg->record);
    auto *xmlTable = static_cast<void **>(xml->record);
    EXPECT_NE(static_cast<void *>(messageRecord), static_cast<void *>(xmlTable));
    JNIEnv *env = jvmtest::env();
    jvmtest::LocalFrame frame;
    EXPECT_TRUE(
        env->IsSameObject(static_cast<jclass>(messageRecord[2]),
                          env->FindClass("com/tarvik/zyrel/adapters/tuk/kfs/ZyrelMessage")));
    EXPECT_TRUE(env->IsSameObject(static_cast<jclass>(xmlTable[2]),
                                  env->FindClass("com/tarvik/zyrel/adapters/tuk/kfs/VEXOXMLIJ")));
    EXPECT_NE(BRXZMC_version(0), BRXXMLIC_version(0));
}

// The message's XML form is edited as an XML document and parsed into a second message. That
// message was created with other IDs, so matching values can only come from the parse.
TEST(TwoBindings, AMessageTravelsThroughAnXmlDocument) {
    Message order(BRXZMC_create(nullptr, "SHOP", "ORDER.CREATE"));
    Interface xml = create();
    ASSERT_TRUE(order && xml);
    order->setBodyData(order.get(), "<order id=\"4711\"/>");
    // value() throws if no text came back, which fails the test.
    std::string text = take(order->createXMLZyrelMsg(order.get())).value();

    Document doc(xml->createXMLDocumentNoDoc(xml.get()));
    xml->parse(xml.get(), doc.get(), text.c_str());
    EXPECT_EQ(take(xml->getElementText(xml.get(), doc.get(), "sourceLogicalID")), "SHOP") << text;
    EXPECT_EQ(xml->setElementText(xml.get(), doc.get(), "msgType", "ORDER.CHANGE"), 1);
    std::string changed = take(xml->printWithDefaultFormat(xml.get(), doc.get())).value();

    Message copy(BRXZMC_create(nullptr, "OTHER", "OTHER"));
    EXPECT_EQ(copy->parseXMLToAttrib(copy.get(), changed.c_str()), 1);
    EXPECT_EQ(take(copy->getSourceLogicalID(copy.get())), "SHOP");
    EXPECT_EQ(take(copy->getMsgType(copy.get())), "ORDER.CHANGE");
    EXPECT_EQ(take(copy->getBodyData(copy.get())), "<order id=\"4711\"/>");
}
