// Texts between C and Java: the conversion between standard and modified UTF-8 on its own, and
// through the JVM's own string functions.
#include "java_text.h"
#include "brx_runtime.h"
#include "jvm_test_support.h"
#include "text_cases.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bindingtest::caseName;
using bindingtest::InvalidCase;
using bindingtest::TextCase;
namespace utf8 = frame::utf8;

// The UTF-16 units a valid C text reaches Java as.
std::u16string toJava(const char *text) {
    const std::size_t length = std::strlen(text);
    const std::size_t ascii = utf8::asciiLength(text);
    std::u16string form(length, u'?');
    const utf8::Utf16Form utf16 = utf8::writeUtf16(text, length, ascii, form.data());
    EXPECT_EQ(utf16.invalidAt, utf8::kValid);
    form.resize(utf16.units);
    return form;
}

// Written with exactly the room the form needs, and with the room of the text itself, which
// must either serve or be reported as too small.
std::string toC(const char *text) {
    const std::size_t length = std::strlen(text);
    const std::size_t standard = utf8::standardLength(text, length);
    const std::size_t needed = utf8::outboundLength(text, length, standard);
    std::string form(needed, '?');
    EXPECT_EQ(utf8::writeOutbound(text, length, standard, form.data(), needed), needed);
    std::string inTextRoom(length, '?');
    const std::size_t written =
        utf8::writeOutbound(text, length, standard, inTextRoom.data(), length);
    EXPECT_EQ(written, needed <= length ? needed : utf8::kNoRoom);
    if (written != utf8::kNoRoom) {
        EXPECT_EQ(inTextRoom.substr(0, written), form);
    }
    return form;
}

std::string taken(char *text) {
    std::string copy = text ? text : "<null>";
    std::free(text);
    return copy;
}

// The UTF-16 units of a Java string.
std::u16string unitsOf(JNIEnv *env, jstring text) {
    std::u16string units(static_cast<std::size_t>(env->GetStringLength(text)), u'\0');
    env->GetStringRegion(text, 0, static_cast<jsize>(units.size()),
                         reinterpret_cast<jchar *>(units.data()));
    return units;
}

class ValidText : public testing::TestWithParam<TextCase> {};

TEST_P(ValidText, CrossesToJavaAndBackByteExact) {
    const char *text = GetParam().text;
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    std::size_t invalidAt = 0;
    jstring java = frame::newJavaString(env, text, invalidAt);
    ASSERT_NE(java, nullptr);
    EXPECT_EQ(invalidAt, utf8::kValid);
    EXPECT_EQ(unitsOf(env, java), toJava(text));
    EXPECT_EQ(taken(frame::copyJavaText(env, java)), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, ValidText, testing::ValuesIn(bindingtest::kTexts),
                         caseName<TextCase>);

class InvalidText : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidText, IsRefusedAtItsOffsetWithoutCallingJava) {
    const char *text = GetParam().text;
    std::u16string form(std::strlen(text), u'?');
    EXPECT_EQ(utf8::writeUtf16(text, form.size(), 0, form.data()).invalidAt, GetParam().offset);
    std::size_t invalidAt = 0;
    // No JNI call is made for a refused text, so no environment is needed.
    EXPECT_EQ(frame::newJavaString(nullptr, GetParam().text, invalidAt), nullptr);
    EXPECT_EQ(invalidAt, GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Texts, InvalidText, testing::ValuesIn(bindingtest::kInvalidTexts),
                         caseName<InvalidCase>);

TEST(Inbound, SupplementaryCharactersBecomeTheirSurrogatePairs) {
    EXPECT_EQ(toJava(bindingtest::kStandardEmoji), u"a\U0001F600z");
    EXPECT_EQ(toJava("\xF4\x8F\xBF\xBF"), u"\U0010FFFF");
    EXPECT_EQ(toJava(bindingtest::kModifiedEmoji), u"a\U0001F600z");
    EXPECT_EQ(toJava("Grüße 東京"), u"Grüße 東京");
}

TEST(Outbound, SurrogatesAndEncodedNulsBecomeStandardUtf8) {
    struct Case {
        const char *modified;
        const char *standard;
    };
    for (const Case &c : std::vector<Case>{
             {bindingtest::kModifiedEmoji, bindingtest::kStandardEmoji},
             {"a\xED\xA0\xBD"
              "z",
              "a\xEF\xBF\xBD"
              "z"},  // unpaired high half
             {"a\xED\xB8\x80"
              "z",
              "a\xEF\xBF\xBD"
              "z"},  // unpaired low half
             {"\xED\xB8\x80\xED\xA0\xBD",
              "\xEF\xBF\xBD\xEF\xBF\xBD"},  // halves the wrong way round
             {"a\xC0\x80"
              "z",
              "a\xEF\xBF\xBD"
              "z"},  // a NUL inside the Java string
             {"a\xFF"
              "z",
              "a\xEF\xBF\xBD"
              "z"},
             {"Grüße", "Grüße"},
         }) {
        EXPECT_EQ(toC(c.modified), c.standard) << c.modified;
    }
}

TEST(Outbound, JavaStringsWithSupplementaryAndUnpairedUnitsComeBackAsStandardUtf8) {
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    const std::u16string units = u"a\U0001F600\xD800z\xDC00";
    jstring java = env->NewString(reinterpret_cast<const jchar *>(units.data()),
                                  static_cast<jsize>(units.size()));
    EXPECT_EQ(taken(frame::copyJavaText(env, java)), "a😀\xEF\xBF\xBDz\xEF\xBF\xBD");

    std::size_t invalidAt = 0;
    jstring made = frame::newJavaString(env, "x😀", invalidAt);
    EXPECT_EQ(unitsOf(env, made), u"x\U0001F600");
    EXPECT_EQ(frame::copyJavaText(env, nullptr), nullptr);
}

// JNI writes a text of up to 256 units on the stack and a longer one into the copy itself: either
// way the copy is the same, a text of 256 three-byte characters filling the stack form whole.
TEST(Outbound, TextsEitherSideOfTheStackFormComeBackAlike) {
    struct Part {
        std::u16string units;
        std::string standard;
    };
    const Part fillers[] = {{u"a", "a"}, {u"é", "é"}, {u"東", "東"}};
    const Part tails[] = {{u"", ""},
                          {u"\U0001F600", "😀"},
                          {u"\xD800z", "\xEF\xBF\xBDz"},
                          {std::u16string(1, u'\0'), "\xEF\xBF\xBD"}};
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    for (const std::size_t units : {255, 256, 257}) {
        for (const Part &filler : fillers) {
            for (const Part &tail : tails) {
                std::u16string text;
                std::string standard;
                while (text.size() + tail.units.size() < units) {
                    text += filler.units;
                    standard += filler.standard;
                }
                text += tail.units;
                standard += tail.standard;
                jstring java = env->NewString(reinterpret_cast<const jchar *>(text.data()),
                                              static_cast<jsize>(text.size()));
                EXPECT_EQ(taken(frame::copyJavaText(env, java)), standard)
                    << units << " units of " << filler.standard;
                env->DeleteLocalRef(java);
            }
        }
    }
}

TEST(Outbound, ExceptionTextsComeBackAsStandardUtf8) {
    jvmtest::LocalFrame frame;
    JNIEnv *env = jvmtest::env();
    jclass failure = env->FindClass("java/lang/IllegalStateException");
    ASSERT_EQ(env->ThrowNew(failure, bindingtest::kModifiedEmoji), 0);
    EXPECT_EQ(taken(getJavaExceptionMsg(nullptr, env)),
              std::string("java.lang.IllegalStateException: ") + bindingtest::kStandardEmoji);
    EXPECT_FALSE(env->ExceptionCheck());
}

}  // namespace
