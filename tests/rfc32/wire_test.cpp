// The frame decoders on their own: well-formed payloads decode to views into the payload, and
// any cut or stretched field is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "wire.h"

namespace {

using namespace rfc32::wire;

Buffer sampleCall() {
    Buffer buffer;
    Writer out(buffer);
    out.begin(FrameType::Call);
    out.name("ECHO");
    // A 24-character TID, the longest allowed, as the decoded size check confirms.
    out.text("0123456789ABCDEF01234567");
    out.u32(2);
    out.name("CHAR");
    out.u32(0);
    // Each parameter is a name, a type, a length and its bytes: CHAR is type 0 with 3 bytes, INT
    // is type 8 with the little-endian value 1.
    out.u32(3);
    out.bytes("abc", 3);
    out.name("INT");
    out.u32(8);
    out.u32(4);
    out.bytes("\x01\x00\x00\x00", 4);
    out.u32(1);
    out.name("ROWS");
    // Row length 2 times row count 3 gives the 6 bytes that follow, and the decoder reports
    // rowCount 3.
    out.u32(2);
    out.u32(3);
    out.bytes("aabbcc", 6);
    EXPECT_TRUE(out.finish(kDefaultMaxPayload));
    return buffer;
}

TEST(Wire, CallDecodesToViewsOfItsFields) {
    const auto buffer = sampleCall();
    Header header;
    std::string error;
    ASSERT_TRUE(decodeHeader(buffer.data(), kDefaultMaxPayload, header, error)) << error;
    EXPECT_EQ(header.type, FrameType::Call);
    // The header's length must equal exactly the payload that Writer::finish wrote after the
    // header.
    ASSERT_EQ(header.length, buffer.size() - kHeaderSize);
    Call call;
    ASSERT_TRUE(decodeCall(buffer.data() + kHeaderSize, header.length, call, error)) << error;
    EXPECT_EQ(call.function, "ECHO");
    EXPECT_EQ(call.transactionId.size(), 24u);
    ASSERT_EQ(call.parameters.size(), 2u);
    EXPECT_EQ(call.parameters[0].name, "CHAR");
    EXPECT_EQ(call.parameters[0].value, "abc");
    EXPECT_EQ(call.parameters[1].type, 8u);
    ASSERT_EQ(call.tables.size(), 1u);
    EXPECT_EQ(call.tables[0].rowCount, 3u);
    // The table rows are compared as raw bytes because they are a view into the buffer, not a
    // string.
    EXPECT_EQ(std::memcmp(call.tables[0].rows, "aabbcc", 6), 0);
}

TEST(Wire, EveryCutOfACallIsRefused) {
    const auto buffer = sampleCall();
    const std::size_t size = buffer.size() - kHeaderSize;
    for (std::size_t cut = 0; cut < size; ++cut) {
        Call call;
        std::string error;
        // Each cut must fail and leave a reason in error.
        EXPECT_FALSE(decodeCall(buffer.data() + kHeaderSize, cut, call, error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    auto longer = buffer;
    longer.push_back(0);
    Call call;
    std::string error;
    // A single trailing byte is enough to refuse a frame whose fields all decoded.
    EXPECT_FALSE(decodeCall(longer.data() + kHeaderSize, size + 1, call, error));
    EXPECT_EQ(error, "frame has bytes past its end");
}

TEST(Wire, HeadersOutsideTheProtocolAreRefused) {
    const struct {
        std::uint8_t bytes[8];
        const char *error;
    } cases[] = {
        {{2, 3, 0, 0, 0, 0, 0, 0}, "frame of an unknown protocol version"},
        {{1, 0, 0, 0, 0, 0, 0, 0}, "frame of an unknown type"},
        {{1, 13, 0, 0, 0, 0, 0, 0}, "frame of an unknown type"},
        {{1, 3, 1, 0, 0, 0, 0, 0}, "frame header has reserved bits set"},
        {{1, 3, 0, 0, 0x01, 0x01, 0, 0}, "frame longer than the configured maximum"},
    };
    for (const auto &c : cases) {
        Header header;
        std::string error;
        EXPECT_FALSE(decodeHeader(c.bytes, 256, header, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(Wire, CountsAndLengthsAreCheckedBeforeAnythingIsReserved) {
    // A count of four thousand million parameters in a frame of eight bytes.
    const std::uint8_t manyParameters[] = {1, 'F', 0, 0, 0xff, 0xff, 0xff, 0xff};
    Call call;
    std::string error;
    EXPECT_FALSE(decodeCall(manyParameters, sizeof manyParameters, call, error));
    EXPECT_EQ(error, "parameter count does not fit");
    // Zero capacity shows the count was checked against the bytes left before any space was
    // reserved.
    EXPECT_EQ(call.parameters.capacity(), 0u);
    // A table whose row length times row count overflows 32 bits.
    const std::uint8_t hugeTable[] = {1, 'F', 0,   0,    0,    0,    0,    0,    1,    0,    0,
                                      0, 1,   'T', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_FALSE(decodeCall(hugeTable, sizeof hugeTable, call, error));
    EXPECT_EQ(error, "table rows do not fit");
    // A name longer than 64 bytes and a transaction ID longer than 24.
    std::vector<std::uint8_t> longName = {65};
    // The length byte 65 is followed by enough bytes, so the refusal comes from the 64-byte bound
    // and not from a cut.
    longName.resize(66 + 2 + 8, 'A');
    EXPECT_FALSE(decodeCall(longName.data(), longName.size(), call, error));
    // The TID length byte of 25 is one past the 24 allowed.
    const std::uint8_t longTid[] = {1, 'F', 25, 0};
    EXPECT_FALSE(decodeCall(longTid, sizeof longTid, call, error));
    EXPECT_EQ(error, "transaction ID does not fit");
}

// An interface of every kind of parameter: scalars, a structure, a table with a row type.
FunctionInterface sampleInterface() {
    FunctionInterface interface;
    // Type 17 with fields is treated as a structure and type 5 as the table type, as the refusal
    // cases below show; field offsets must stay inside the parameter's length.
    interface.parameters = {
        {Direction::Importing, "CUSTOMER", 0, 10, 0, false, {}},
        {Direction::Changing, "AMOUNT", 2, 8, 2, true, {}},
        {Direction::Exporting,
         "RETURN",
         17,
         12,
         0,
         false,
         {{"TYPE", 0, 0, 1, 0}, {"NUMBER", 6, 1, 3, 0}, {"ID", 0, 4, 8, 0}}},
        {Direction::Table, "ITEMS", 5, 16, 0, true, {{"DATE", 1, 0, 8, 0}, {"PRICE", 2, 8, 8, 2}}},
    };
    interface.exceptions = {"NOT_FOUND", "BLOCKED"};
    return interface;
}

Buffer interfaceReply(const FunctionInterface &interface) {
    Buffer buffer;
    Writer out(buffer);
    out.begin(FrameType::InterfaceReply);
    // The writer does not validate, so spoiled interfaces can still be written to test the
    // decoder's own checks.
    out.u8(static_cast<std::uint8_t>(InterfaceStatus::Found));
    writeInterface(out, interface);
    EXPECT_TRUE(out.finish(kDefaultMaxPayload));
    return buffer;
}

bool sameInterface(const FunctionInterface &a, const FunctionInterface &b) {
    // Compares members one by one through std::tie rather than with a whole-object comparison.
    const auto fields = [](const InterfaceField &f) {
        return std::tie(f.name, f.type, f.offset, f.length, f.decimals);
    };
    if (a.exceptions != b.exceptions || a.parameters.size() != b.parameters.size()) return false;
    for (std::size_t i = 0; i < a.parameters.size(); ++i) {
        const InterfaceParameter &p = a.parameters[i], &q = b.parameters[i];
        if (std::tie(p.direction, p.name, p.type, p.length, p.decimals, p.optional) !=
                std::tie(q.direction, q.name, q.type, q.length, q.decimals, q.optional) ||
            p.fields.size() != q.fields.size()) {
            return false;
        }
        for (std::size_t f = 0; f < p.fields.size(); ++f) {
            if (fields(p.fields[f]) != fields(q.fields[f])) return false;
        }
    }
    return true;
}

TEST(Wire, InterfaceReplyCarriesTheWholeInterface) {
    const auto buffer = interfaceReply(sampleInterface());
    InterfaceStatus status;
    FunctionInterface decoded;
    std::string message, error;
    ASSERT_TRUE(decodeInterfaceReply(buffer.data() + kHeaderSize, buffer.size() - kHeaderSize,
                                     status, decoded, message, error))
        << error;
    EXPECT_EQ(status, InterfaceStatus::Found);
    EXPECT_TRUE(sameInterface(decoded, sampleInterface()));
    // After the full reply decodes, every shorter length is refused.
    for (std::size_t cut = 0; cut < buffer.size() - kHeaderSize; ++cut) {
        EXPECT_FALSE(
            decodeInterfaceReply(buffer.data() + kHeaderSize, cut, status, decoded, message, error))
            << cut;
    }
}

TEST(Wire, InterfaceReplyWithoutInterfaceCarriesItsMessage) {
    // Status 2 is NotSupported, followed by a two-byte little-endian length of 5 and the message
    // "no it".
    const std::uint8_t notSupported[] = {2, 5, 0, 'n', 'o', ' ', 'i', 't'};
    InterfaceStatus status;
    FunctionInterface decoded;
    std::string message, error;
    ASSERT_TRUE(
        decodeInterfaceReply(notSupported, sizeof notSupported, status, decoded, message, error));
    EXPECT_EQ(status, InterfaceStatus::NotSupported);
    EXPECT_EQ(message, "no it");
    // Status 3 is past the known statuses.
    const std::uint8_t unknownStatus[] = {3, 0, 0};
    EXPECT_FALSE(
        decodeInterfaceReply(unknownStatus, sizeof unknownStatus, status, decoded, message, error));
    EXPECT_EQ(error, "interface reply of an unknown status");
}

TEST(Wire, InterfacesThatCannotBeSentAreRefusedOnBothSides) {
    const struct {
        void (*spoil)(FunctionInterface &);
        const char *reason;
    } cases[] = {
        {[](FunctionInterface &i) { i.parameters[1].name = "CUSTOMER"; },
         "parameter CUSTOMER is named twice"},
        {[](FunctionInterface &i) { i.parameters[0].type = 99; },
         "parameter CUSTOMER has a type an interface cannot declare"},
        {[](FunctionInterface &i) { i.parameters[0].type = 8; },
         "parameter CUSTOMER has a length its type cannot have"},
        {[](FunctionInterface &i) { i.parameters[1].decimals = 32; },
         "parameter AMOUNT has more than 31 decimals"},
        {[](FunctionInterface &i) { i.parameters[2].fields[2].offset = 5; },
         "parameter RETURN has field ID outside its length"},
        {[](FunctionInterface &i) { i.parameters[2].fields[1].name = "TYPE"; },
         "parameter RETURN names field TYPE twice"},
        {[](FunctionInterface &i) { i.parameters[2].fields.clear(); },
         "parameter RETURN is a structure without fields"},
        {[](FunctionInterface &i) { i.parameters[3].type = 0; },
         "parameter ITEMS is a table but not of the table type, or the reverse"},
        {[](FunctionInterface &i) { i.parameters[3].length = 0; },
         "parameter ITEMS has a row or structure length of 0"},
        {[](FunctionInterface &i) { i.parameters[3].fields[0].type = 17; },
         "parameter ITEMS has field DATE that has a type an interface cannot declare"},
        {[](FunctionInterface &i) {
             i.parameters[0].fields = {{"X", 0, 0, 1, 0}};
         },
         "parameter CUSTOMER has fields but is no structure or table"},
        {[](FunctionInterface &i) { i.exceptions[1] = "NOT_FOUND"; },
         "exception NOT_FOUND is named twice"},
        {[](FunctionInterface &i) { i.exceptions[1] = std::string(33, 'E'); },
         "an exception name is empty or longer than 32 characters"},
    };
    for (const auto &c : cases) {
        FunctionInterface interface = sampleInterface();
        c.spoil(interface);
        std::string reason;
        // validInterface gives the reason bare, while decodeInterfaceReply refuses the same
        // interface with the reason after "interface refused: ", so both sides apply one set of
        // rules.
        EXPECT_FALSE(validInterface(interface, reason));
        EXPECT_EQ(reason, c.reason);
        const auto buffer = interfaceReply(interface);
        InterfaceStatus status;
        FunctionInterface decoded;
        std::string message, error;
        EXPECT_FALSE(decodeInterfaceReply(buffer.data() + kHeaderSize, buffer.size() - kHeaderSize,
                                          status, decoded, message, error));
        EXPECT_EQ(error, "interface refused: " + std::string(c.reason));
    }
}

TEST(Wire, InterfaceCountsAndFlagsAreChecked) {
    const struct {
        std::vector<std::uint8_t> payload;
        const char *error;
    } cases[] = {
        {{0, 0xff, 0xff, 0xff, 0xff}, "interface parameter count does not fit"},
        {{0, 1, 0, 0, 0, 4, 1, 'P', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "interface parameter of an unknown direction"},
        {{0, 1, 0, 0, 0, 0, 1, 'P', 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
         "interface parameter optional flag is not 0 or 1"},
        {{0, 1, 0, 0, 0, 0, 1, 'P', 17, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0},
         "interface field count does not fit"},
        {{0, 0, 0, 0, 0, 0xff, 0xff, 0, 0}, "interface exception count does not fit"},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "interface exception name does not fit"},
    };
    for (const auto &c : cases) {
        InterfaceStatus status;
        FunctionInterface decoded;
        std::string message, error;
        EXPECT_FALSE(decodeInterfaceReply(c.payload.data(), c.payload.size(), status, decoded,
                                          message, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(Wire, InterfaceRequestNamesOneFunction) {
    const std::uint8_t request[] = {4, 'E', 'C', 'H', 'O'};
    std::string_view name;
    std::string error;
    // A name is one length byte followed by that many bytes.
    ASSERT_TRUE(decodeName(request, sizeof request, name, error));
    EXPECT_EQ(name, "ECHO");
    EXPECT_FALSE(decodeName(request, sizeof request - 1, name, error));
    const std::uint8_t empty[] = {0};
    // A length of 0 is refused with the same message as a cut name.
    EXPECT_FALSE(decodeName(empty, sizeof empty, name, error));
    EXPECT_EQ(error, "function name does not fit");
}

}  // namespace
