// Texts through the message binding against the real ZyrelMessage: standard UTF-8 in and out,
// byte for byte, and anything that is not UTF-8 refused before Java sees it.
#include "text_cases.h"
#include "zmc_test_support.h"

using namespace zmctest;
using bindingtest::caseName;
using bindingtest::InvalidCase;
using bindingtest::TextCase;

namespace {

// Each case gets a fresh runtime and a message bound to it, so the error count starts at 0.
class MessageText : public testing::TestWithParam<TextCase> {
protected:
    Runtime rt;
    Message msg = create(rt.get());
};

TEST_P(MessageText, BodyDataComesBackByteExact) {
    ASSERT_EQ(msg->setBodyData(msg.get(), GetParam().text), 1);
    EXPECT_EQ(take(msg->getBodyData(msg.get())), GetParam().text);
    EXPECT_EQ(rt.errorCount(), 0);
}

// The text travels as SessionID through the XML form into a second message on the same runtime.
TEST_P(MessageText, TheXmlFormCarriesItToAnotherMessage) {
    ASSERT_EQ(msg->setSessionID(msg.get(), GetParam().text), 1);
    std::optional<std::string> xml = take(msg->createXMLZyrelMsg(msg.get()));
    ASSERT_TRUE(xml);
    Message other = create(rt.get());
    ASSERT_EQ(other->parseXMLToAttrib(other.get(), xml->c_str()), 1);
    EXPECT_EQ(take(other->getSessionID(other.get())), GetParam().text);
    EXPECT_EQ(rt.errorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageText, testing::ValuesIn(bindingtest::kTexts),
                         caseName<TextCase>);

// The six-byte form of a supplementary character, as JNI's modified UTF-8 writes it, is accepted
// on input. It then reads back in the standard four-byte form.
TEST(MessageTexts, TheSixByteFormOfOlderCallersIsStillAccepted) {
    Runtime rt;
    Message msg = create(rt.get());
    ASSERT_EQ(msg->setBodyData(msg.get(), bindingtest::kModifiedEmoji), 1);
    EXPECT_EQ(take(msg->getBodyData(msg.get())), bindingtest::kStandardEmoji);
}

class MessageInvalidText : public testing::TestWithParam<InvalidCase> {
protected:
    Runtime rt;
    Message msg = create(rt.get());

    // Exactly one record is expected: "ZMC::" followed by the operation and the refusal text for
    // the case's byte offset and argument place, with the function set to the operation and the
    // code CIF2001.
    void expectOneRefusal(const std::string &operation, const std::string &place) {
        ASSERT_EQ(rt.errorCount(), 1);
        EXPECT_EQ(rt.message(0),
                  "ZMC::" + operation + bindingtest::refusal(GetParam().offset, place));
        EXPECT_EQ(rt.error(0).function, operation);
        EXPECT_STREQ(rt.error(0).code, "CIF2001");
    }
};

// The refused setter returns 0, and the earlier "kept" value survives.
TEST_P(MessageInvalidText, ASetterRefusesItAndKeepsTheField) {
    ASSERT_EQ(msg->setBodyData(msg.get(), "kept"), 1);
    EXPECT_EQ(msg->setBodyData(msg.get(), GetParam().text), 0);
    expectOneRefusal("setBodyData", "parameter 2");
    EXPECT_EQ(take(msg->getBodyData(msg.get())), "kept");
}

// Counting the object as parameter 1, the invalid text sits in place 5. No reply is made.
TEST_P(MessageInvalidText, AReplyRefusesItWithoutAReply) {
    EXPECT_EQ(msg->createReplyMsg(msg.get(), nullptr, "ACK", nullptr, GetParam().text, nullptr),
              nullptr);
    expectOneRefusal("createReplyMsg", "parameter 5");
}

// In BRXZMC_create the type string is parameter 3, so an invalid type yields no message.
TEST_P(MessageInvalidText, CreateRefusesItWithoutAMessage) {
    EXPECT_EQ(BRXZMC_create(rt.get(), "SRC", GetParam().text), nullptr);
    expectOneRefusal("ZMC_create", "parameter 3");
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageInvalidText, testing::ValuesIn(bindingtest::kInvalidTexts),
                         caseName<InvalidCase>);

}  // namespace
