// The frame decoders on their own: well-formed payloads decode to views into the payload, and
// any cut or stretched field is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "wire.h"

namespace {

using namespace rfc32::wire;

Buffer sampleCall() {
    Buffer buffer;
    Writer out(buffer);
    out.begin(FrameType::Call);
    out.name("ECHO");
    out.text("0123456789ABCDEF01234567");
    out.u32(2);
    out.name("CHAR");
    out.u32(0);
    out.u32(3);
    out.bytes("abc", 3);
    out.name("INT");
    out.u32(8);
    out.u32(4);
    out.bytes("\x01\x00\x00\x00", 4);
    out.u32(1);
    out.name("ROWS");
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
    EXPECT_EQ(std::memcmp(call.tables[0].rows, "aabbcc", 6), 0);
}

TEST(Wire, EveryCutOfACallIsRefused) {
    const auto buffer = sampleCall();
    const std::size_t size = buffer.size() - kHeaderSize;
    for (std::size_t cut = 0; cut < size; ++cut) {
        Call call;
        std::string error;
        EXPECT_FALSE(decodeCall(buffer.data() + kHeaderSize, cut, call, error)) << cut;
        EXPECT_FALSE(error.empty());
    }
    auto longer = buffer;
    longer.push_back(0);
    Call call;
    std::string error;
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
        {{1, 9, 0, 0, 0, 0, 0, 0}, "frame of an unknown type"},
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
    EXPECT_EQ(call.parameters.capacity(), 0u);
    // A table whose row length times row count overflows 32 bits.
    const std::uint8_t hugeTable[] = {1, 'F', 0,   0,    0,    0,    0,    0,    1,    0,    0,
                                      0, 1,   'T', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_FALSE(decodeCall(hugeTable, sizeof hugeTable, call, error));
    EXPECT_EQ(error, "table rows do not fit");
    // A name longer than 64 bytes and a transaction ID longer than 24.
    std::vector<std::uint8_t> longName = {65};
    longName.resize(66 + 2 + 8, 'A');
    EXPECT_FALSE(decodeCall(longName.data(), longName.size(), call, error));
    const std::uint8_t longTid[] = {1, 'F', 25, 0};
    EXPECT_FALSE(decodeCall(longTid, sizeof longTid, call, error));
    EXPECT_EQ(error, "transaction ID does not fit");
}

}  // namespace
