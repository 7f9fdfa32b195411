// Function interfaces over a real connection: the server declares one, clients look it up,
// and every call of the function is checked against it before the function runs.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "partner_support.h"
#include "rfc32.h"
#include "rfc32_internal.h"
#include "rfc32_tables.h"

namespace {

// Rows of ITEMS hold DATE (8 bytes at offset 0) and PRICE (8 bytes at offset 8) back to back, so 8
// + 8 = 16; a table sent with any other row length is refused.
constexpr unsigned kItemLength = 16;

// Each field is given as name, type, length, decimals and offset; the lookup test compares the
// returned names, offsets and lengths with these entries.
const RfcFieldDescriptor kItemFields[] = {
    {const_cast<char *>("DATE"), RFCTYPE_DATE, 8, 0, 0},
    {const_cast<char *>("PRICE"), RFCTYPE_BCD, 8, 2, 8},
};
// TYPE (1 byte at 0), NUMBER (3 at 1) and MESSAGE (20 at 4) end at 4 + 20 = 24 bytes, the length
// the RETURN parameter declares; "S000done" fills TYPE with 'S', NUMBER with "000" and starts
// MESSAGE with "done".
const RfcFieldDescriptor kReturnFields[] = {
    {const_cast<char *>("TYPE"), RFCTYPE_CHAR, 1, 0, 0},
    {const_cast<char *>("NUMBER"), RFCTYPE_NUM, 3, 0, 1},
    {const_cast<char *>("MESSAGE"), RFCTYPE_CHAR, 20, 0, 4},
};
// The order of these entries is kept: the refusal message for an unknown parameter lists the
// importing and changing ones in this order, and the lookup test compares the returned parameters
// index by index. CUSTOMER and RETURN have 0 in the optional column; leaving CUSTOMER out of a
// call is refused as a required importing parameter.
const RfcInterfaceParameter kOrderParameters[] = {
    {"CUSTOMER", RFC_IMPORTING, RFCTYPE_CHAR, 10, 0, 0, nullptr, 0},
    {"DATE", RFC_IMPORTING, RFCTYPE_DATE, 8, 0, 1, nullptr, 0},
    {"QUANTITY", RFC_IMPORTING, RFCTYPE_NUM, 4, 0, 1, nullptr, 0},
    {"PRICE", RFC_CHANGING, RFCTYPE_BCD, 8, 2, 1, nullptr, 0},
    {"TIME", RFC_IMPORTING, RFCTYPE_TIME, 6, 0, 1, nullptr, 0},
    {"COUNT", RFC_IMPORTING, RFCTYPE_INT, 4, 0, 1, nullptr, 0},
    {"RETURN", RFC_EXPORTING, RFCTYPE_STRUCTURE, 24, 0, 0, kReturnFields, 3},
    {"ITEMS", RFC_TABLES, RFCTYPE_ITAB, kItemLength, 0, 1, kItemFields, 2},
};
// The refusal message for an undeclared exception lists these names in this order.
const char *const kOrderExceptions[] = {"NOT_FOUND", "BLOCKED"};
// The counts 8 and 2 must equal the sizes of the two arrays, since the interface carries no other
// length.
const RfcFunctionInterface kOrder = {kOrderParameters, 8, kOrderExceptions, 2};

// orderRuns lets the refusal test prove that no refused call reached the function;
// undeclaredRaises proves that the server itself turned down RfcRaise of OTHER.
std::atomic<int> orderRuns{0}, undeclaredRaises{0};

// Raises what CUSTOMER names when it is NOT_FOUND or OTHER, fails for FAIL, else answers
// RETURN.
int order(RfcHandle h) {
    // Counted on entry, so every run shows up, including ones that end in an exception.
    ++orderRuns;
    // Ten bytes with no terminator; the value is only read through the length-10 string below.
    char customer[10];
    char answer[25];
    // Twenty-four bytes padded with blanks plus the terminator snprintf writes, hence 25.
    std::snprintf(answer, sizeof answer, "%-24s", "S000done");
    RfcParameterEntry in[] = {{const_cast<char *>("CUSTOMER"), 8, RFCTYPE_CHAR, 10, customer}, {}};
    RfcParameterEntry out[] = {{const_cast<char *>("RETURN"), 6, RFCTYPE_STRUCTURE, 24, answer},
                               {}};
    if (RfcGetData(h, in, nullptr) != 0) return 1;
    // The comparisons include trailing blanks up to 10 characters because clients send shorter
    // values such as "NOT_FOUND" and the tests expect them to match these padded names.
    const std::string name(customer, 10);
    if (name == "NOT_FOUND ") return RfcRaise(h, "NOT_FOUND");
    // OTHER is not among the declared exceptions: RfcRaise returns 1 with
    // RFC_UNDECLARED_EXCEPTION, and that code is returned, so the client sees SYSTEM_FAILURE with
    // a message naming the declared ones.
    if (name == "OTHER     ") {
        const int code = RfcRaise(h, "OTHER");
        RfcErrorInfo error{};
        RfcLastErrorEx(&error);
        if (code == 1 && std::strcmp(error.key, "RFC_UNDECLARED_EXCEPTION") == 0)
            ++undeclaredRaises;
        return code;
    }
    if (name == "FAIL      ") {
        // The text travels with SYSTEM_FAILURE and reaches the caller as the error message.
        return RfcRaiseText(h, "SYSTEM_FAILURE", "stock database unavailable", nullptr);
    }
    return RfcSendData(h, out, nullptr);
}
// Installed without an interface: lookups of it fail with RFC_NO_INTERFACE, yet calls of it still
// run.
int plain(RfcHandle) { return 0; }

class Interfaces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RfcInit();
        RfcInstallFunction("Z_ORDER", order, "");
        // The function is installed first and then given its interface; a failure here stops the
        // whole suite.
        ASSERT_EQ(RfcInstallInterface("Z_ORDER", &kOrder), 0);
        RfcInstallFunction("Z_PLAIN", plain, "");
    }

    static RfcErrorInfo lastError() {
        RfcErrorInfo info{};
        RfcLastErrorEx(&info);
        return info;
    }
};

// EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning void.
RfcHandle open(const partner::ThreadServer &server) {
    RfcErrorInfo info{};
    const RfcHandle h = RfcOpenEx(server.connectString().c_str(), &info);
    EXPECT_NE(h, 0u) << info.key << ": " << info.message;
    return h;
}

// An entry whose value is `bytes`, which must outlive it.
RfcParameterEntry value(const char *name, unsigned type, std::string_view bytes) {
    return {const_cast<char *>(name), unsigned(std::strlen(name)), type, unsigned(bytes.size()),
            const_cast<char *>(bytes.data())};
}

TEST_F(Interfaces, CallsThatDoNotFitTheInterfaceAreRefusedBeforeTheFunctionRuns) {
    const std::string customer = "ACME";
    // badPacked differs from packed in one byte, which the server's check refuses as no digit or
    // sign.
    const std::string packed("\x00\x00\x00\x00\x00\x12\x34\x5c", 8);
    const std::string badPacked("\x00\x00\x00\x00\x00\x12\x3a\x5c", 8);
    // zeros has the four bytes of an INT so that CUSTOMER fails on its type; blanks fills the 24
    // bytes of RETURN.
    const std::string zeros(4, '\0'), blanks(24, ' ');
    // One well-formed ITEMS row: an 8-character date and 8 packed bytes, 16 bytes in all.
    const std::string goodRows = std::string("20261215") + packed;
    const struct {
        std::vector<RfcParameterEntry> parameters;
        std::string tableName;
        unsigned rowLength;
        std::string rows;
        const char *message;
    } cases[] = {
        {{value("CUSTOMR", RFCTYPE_CHAR, "ACME")},
         "",
         0,
         "",
         "Z_ORDER: parameter CUSTOMR: not in the interface; its importing and changing parameters "
         "are CUSTOMER, DATE, QUANTITY, PRICE, TIME, COUNT"},
        {{value("CUSTOMER", RFCTYPE_INT, zeros)},
         "",
         0,
         "",
         "Z_ORDER: parameter CUSTOMER: is CHAR, a value of type INT was sent"},
        {{value("CUSTOMER", RFCTYPE_CHAR, "ABCDEFGHIJKL")},
         "",
         0,
         "",
         "Z_ORDER: parameter CUSTOMER: a value of 12 characters is longer than its 10"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("QUANTITY", RFCTYPE_NUM, "12a4")},
         "",
         0,
         "",
         "Z_ORDER: parameter QUANTITY: NUM value \"12a4\" has other than digits"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("QUANTITY", RFCTYPE_NUM, "12345")},
         "",
         0,
         "",
         "Z_ORDER: parameter QUANTITY: NUM value of 5 digits is longer than its 4"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("DATE", RFCTYPE_DATE, "20230229")},
         "",
         0,
         "",
         "Z_ORDER: parameter DATE: DATE value \"20230229\" is no date (YYYYMMDD)"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("TIME", RFCTYPE_TIME, "246000")},
         "",
         0,
         "",
         "Z_ORDER: parameter TIME: TIME value \"246000\" is no time (HHMMSS)"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("PRICE", RFCTYPE_BCD, badPacked)},
         "",
         0,
         "",
         "Z_ORDER: parameter PRICE: packed value has a byte that is no digit or sign"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer),
          value("PRICE", RFCTYPE_BCD, std::string_view(packed).substr(4))},
         "",
         0,
         "",
         "Z_ORDER: parameter PRICE: packed value of 4 bytes, not 8"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer), value("COUNT", RFCTYPE_INT, "12")},
         "",
         0,
         "",
         "Z_ORDER: parameter COUNT: INT value of 2 bytes, not 4"},
        {{value("RETURN", RFCTYPE_STRUCTURE, blanks)},
         "",
         0,
         "",
         "Z_ORDER: parameter RETURN: is exporting: the function sends it, the caller does not"},
        {{value("DATE", RFCTYPE_DATE, "20261215")},
         "",
         0,
         "",
         "Z_ORDER: parameter CUSTOMER: required importing parameter not set"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer)},
         "ITEMS",
         20,
         std::string(20, '0'),
         "Z_ORDER: parameter ITEMS: rows of 20 bytes, not 16"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer)},
         "ITEMS",
         kItemLength,
         goodRows + "20261315" + packed,
         "Z_ORDER: parameter ITEMS: row 2: field DATE: DATE value \"20261315\" is no date "
         "(YYYYMMDD)"},
        {{value("CUSTOMER", RFCTYPE_CHAR, customer)},
         "LINES",
         kItemLength,
         goodRows,
         "Z_ORDER: parameter LINES: not in the interface; its tables are ITEMS"},
    };
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    const int runsBefore = orderRuns;
    for (const auto &c : cases) {
        // Each case's list is copied so that an empty entry can be appended to end it.
        std::vector<RfcParameterEntry> parameters = c.parameters;
        parameters.push_back({});
        // Zero-initialized: the second entry ends the list, and without a table name the first
        // stays empty too, with a null itab.
        RfcTableEntry tables[2] = {};
        if (!c.tableName.empty()) {
            tables[0] = {const_cast<char *>(c.tableName.c_str()), 0, 0, c.rowLength,
                         ItCreate("T", c.rowLength, 0, 0),        0, 0};
            // The rows string is split into rows of rowLength bytes; the 32 bytes of the second
            // ITEMS case become two rows, so the bad date is reported as row 2.
            for (std::size_t at = 0; at < c.rows.size(); at += c.rowLength) {
                std::memcpy(ItAppLine(tables[0].itab), c.rows.data() + at, c.rowLength);
            }
        }
        EXPECT_EQ(RfcCallReceive(h, "Z_ORDER", parameters.data(), nullptr, tables, nullptr), 1)
            << c.message;
        const RfcErrorInfo error = lastError();
        EXPECT_STREQ(error.key, "RFC_INVALID_CALL");
        EXPECT_STREQ(error.message, c.message);
        if (tables[0].itab) ItDelete(tables[0].itab);
    }
    // An unchanged counter shows every case was refused before Z_ORDER ran.
    EXPECT_EQ(orderRuns, runsBefore);

    // What fits runs; blanks past a CHAR field's length and initial dates are no mistake.
    RfcParameterEntry good[] = {value("CUSTOMER", RFCTYPE_CHAR, "ACME        "),
                                value("DATE", RFCTYPE_DATE, "00000000"),
                                value("PRICE", RFCTYPE_BCD, packed),
                                {}};
    RfcTableEntry tables[] = {{const_cast<char *>("ITEMS"), 5, 0, kItemLength,
                               ItCreate("ITEMS", kItemLength, 0, 0), 0, 0},
                              {}};
    std::memcpy(ItAppLine(tables[0].itab), goodRows.data(), kItemLength);
    // Zeroed so the 24 received bytes are followed by a terminator.
    char answer[25] = {};
    RfcParameterEntry back[] = {{const_cast<char *>("RETURN"), 6, RFCTYPE_STRUCTURE, 24, answer},
                                {}};
    ASSERT_EQ(RfcCallReceive(h, "Z_ORDER", good, back, tables, nullptr), 0) << lastError().message;
    EXPECT_EQ(std::string(answer, 8), "S000done");
    ItDelete(tables[0].itab);
    RfcClose(h);
}

TEST_F(Interfaces, OnlyDeclaredExceptionsCanBeRaised) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    RfcParameterEntry notFound[] = {value("CUSTOMER", RFCTYPE_CHAR, "NOT_FOUND"), {}};
    char *exception = nullptr;
    // Return code 2 marks a raised exception, whose name is stored through the last argument.
    EXPECT_EQ(RfcCallReceive(h, "Z_ORDER", notFound, nullptr, nullptr, &exception), 2);
    EXPECT_STREQ(exception, "NOT_FOUND");
    RfcParameterEntry other[] = {value("CUSTOMER", RFCTYPE_CHAR, "OTHER"), {}};
    // The undeclared OTHER reaches the caller as SYSTEM_FAILURE, not as OTHER.
    EXPECT_EQ(RfcCallReceive(h, "Z_ORDER", other, nullptr, nullptr, &exception), 2);
    EXPECT_STREQ(exception, "SYSTEM_FAILURE");
    EXPECT_STREQ(lastError().message,
                 "Z_ORDER raised exception OTHER, which its interface does not declare; it "
                 "declares NOT_FOUND, BLOCKED");
    // Exactly one server-side refusal, from the OTHER call just above.
    EXPECT_EQ(undeclaredRaises, 1);
    RfcParameterEntry failing[] = {value("CUSTOMER", RFCTYPE_CHAR, "FAIL"), {}};
    EXPECT_EQ(RfcCallReceive(h, "Z_ORDER", failing, nullptr, nullptr, &exception), 2);
    EXPECT_STREQ(exception, "SYSTEM_FAILURE");
    EXPECT_STREQ(lastError().message, "stock database unavailable");
    RfcClose(h);
}

TEST_F(Interfaces, ClientsGetTheDeclaredInterfaceAndEachLookupIsCounted) {
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    // The counter is read before and after, so lookups made elsewhere in the program do not
    // matter.
    const unsigned long before = rfc32CallCount("RfcGetInterface");
    RfcFunctionInterface *got = nullptr;
    ASSERT_EQ(RfcGetInterface(h, "Z_ORDER", &got), 0) << lastError().message;
    EXPECT_EQ(rfc32CallCount("RfcGetInterface"), before + 1);
    ASSERT_EQ(got->parameterCount, 8u);
    for (unsigned i = 0; i < got->parameterCount; ++i) {
        const RfcInterfaceParameter &p = got->parameters[i], &q = kOrderParameters[i];
        EXPECT_STREQ(p.name, q.name);
        EXPECT_EQ(p.direction, q.direction) << p.name;
        EXPECT_EQ(p.type, q.type) << p.name;
        EXPECT_EQ(p.length, q.length) << p.name;
        EXPECT_EQ(p.decimals, q.decimals) << p.name;
        EXPECT_EQ(p.optional, q.optional) << p.name;
        ASSERT_EQ(p.fieldCount, q.fieldCount) << p.name;
        for (unsigned f = 0; f < p.fieldCount; ++f) {
            EXPECT_STREQ(p.fields[f].name, q.fields[f].name);
            EXPECT_EQ(p.fields[f].offset, q.fields[f].offset);
            EXPECT_EQ(p.fields[f].length, q.fields[f].length);
        }
    }
    ASSERT_EQ(got->exceptionCount, 2u);
    EXPECT_STREQ(got->exceptions[1], "BLOCKED");
    // The lookup hands the interface to the caller, who releases it here.
    RfcFreeInterface(got);

    const struct {
        const char *function;
        const char *key;
        const char *message;
    } missing[] = {
        {"Z_NONE", "FUNCTION_NOT_FOUND", "function module Z_NONE is not installed"},
        {"Z_PLAIN", "RFC_NO_INTERFACE",
         "function module Z_PLAIN is served without a declared interface"},
    };
    // Both failures return 1 and set got back to nullptr; only the key tells a missing function
    // from one served without an interface.
    for (const auto &m : missing) {
        EXPECT_EQ(RfcGetInterface(h, m.function, &got), 1);
        EXPECT_EQ(got, nullptr);
        EXPECT_STREQ(lastError().key, m.key);
        EXPECT_STREQ(lastError().message, m.message);
    }
    EXPECT_EQ(RfcCallReceive(h, "Z_PLAIN", nullptr, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
}

void collect(void *context, const char *line) {
    static_cast<std::vector<std::string> *>(context)->push_back(line);
}

TEST_F(Interfaces, APartnerWithoutInterfacesIsNotAskedAndTheCallerToldSo) {
    // The features are cleared before the server starts and the client opens, so both helloes
    // leave them out; restoring them after the open shows the connection goes by what was agreed
    // at that time.
    rfc32SetFeatures("");  // both sides of this process now hello as older partners do
    partner::ThreadServer server;
    const RfcHandle h = open(server);
    rfc32SetFeatures("interfaces units");
    std::vector<std::string> lines;
    // With a sink attached and trace on, any frame sent would leave lines, so an empty list proves
    // the lookup was refused locally.
    RfcSetTraceSink(collect, &lines);
    RfcSetTrace(h, 1);
    RfcFunctionInterface *got = nullptr;
    EXPECT_EQ(RfcGetInterface(h, "Z_ORDER", &got), 1);
    RfcSetTraceSink(nullptr, nullptr);
    const RfcErrorInfo error = lastError();
    EXPECT_STREQ(error.key, "RFC_NOT_SUPPORTED");
    EXPECT_NE(std::string(error.message).find("does not support interface lookups"),
              std::string::npos)
        << error.message;
    EXPECT_TRUE(lines.empty());  // nothing was sent
    RfcParameterEntry sent[] = {value("CUSTOMER", RFCTYPE_CHAR, "ACME"), {}};
    // Calls still work with such a partner; only the lookup is refused.
    EXPECT_EQ(RfcCallReceive(h, "Z_ORDER", sent, nullptr, nullptr, nullptr), 0);
    RfcClose(h);
}

TEST_F(Interfaces, InterfacesThatCannotBeSentAreNotInstalled) {
    // The same name is refused even with a different direction.
    const RfcInterfaceParameter twice[] = {
        {"A", RFC_IMPORTING, RFCTYPE_CHAR, 1, 0, 0, nullptr, 0},
        {"A", RFC_EXPORTING, RFCTYPE_CHAR, 1, 0, 0, nullptr, 0},
    };
    const RfcFunctionInterface bad = {twice, 2, nullptr, 0};
    EXPECT_EQ(RfcInstallInterface("Z_BAD", &bad), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_INTERFACE");
    EXPECT_STREQ(lastError().message,
                 "the interface of Z_BAD cannot be declared: parameter A is named twice");
    // A non-zero count with no parameter array is refused too; its key is not checked here.
    const RfcFunctionInterface missing = {nullptr, 3, nullptr, 0};
    EXPECT_EQ(RfcInstallInterface("Z_BAD", &missing), 1);
    EXPECT_EQ(RfcInstallInterface("", &kOrder), 1);
    EXPECT_STREQ(lastError().key, "RFC_INVALID_NAME");
}

// A client of a newer protocol that sends a frame of a type this server does not know.
TEST_F(Interfaces, AFrameOfAnUnknownTypeIsAnsweredWithAnAbortThatSaysSo) {
    partner::ThreadServer server;
    // An eight-byte header of type 13 announcing no payload.
    const std::uint8_t unknown[] = {1, 13, 0, 0, 0, 0, 0, 0};
    const std::string received = partner::answerAfterHello(server.port(), unknown, sizeof unknown);
    const std::string reason = "frame type 13 is not supported by this partner";
    // The answer is the 8-byte header, two further bytes and then the reason text.
    ASSERT_EQ(received.size(), 8 + 2 + reason.size());
    // Byte 1 of the header is the frame type.
    EXPECT_EQ(received[1], 8);  // Abort
    EXPECT_EQ(received.substr(10), reason);
    // After the abort the server ends that connection with code 3.
    server.join();
    EXPECT_EQ(server.lastCode(), 3);
}

}  // namespace
