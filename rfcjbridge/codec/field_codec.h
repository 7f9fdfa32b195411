// Value conversions of the RFC bridge: character fields trimmed and padded in place, packed
// decimals (BCD) to and from text, bytes as hexadecimal text. None of them allocates.
#pragma once

namespace rfc {

// Largest packed field the bridge converts, in bytes: 31 digits and a sign.
inline constexpr int kMaxPackedBytes = 16;
// Characters of the longest decoded packed text ('-', 31 digits, '.'); buffers hold one more for
// the terminating zero.
inline constexpr int kPackedTextSize = 33;

// Results of encodePacked and decodePacked.
inline constexpr int kPackedOk = 0;
inline constexpr int kPackedBadArguments = 1;  // missing pointer, n < 1, d < 0 or d >= 2n
inline constexpr int kPackedBadValue = 2;      // text not a number; field holds a nibble above 9
inline constexpr int kPackedTooLong = 3;       // number does not fit n, d; text longer than size

// Trims trailing blanks of the text (the characters before the first zero byte, at most `length`)
// and pads the field by `fill`: ' ' pads with blanks and returns `length`; '\0' pads with zero
// bytes and returns the text's length; '0' right-aligns a numeric text behind '0's and returns
// `length`, or makes an empty text "0" followed by a zero byte and returns 1.
// Returns 0 and writes nothing when the field is missing or `length` < 1.
int normaliseField(char *field, int length, char fill);

// True when the characters before the first zero byte, among the first `length`, are all blanks
// (an empty field is blank). A missing field is not blank.
bool isBlankField(const char *field, int length);

// Writes the zero-terminated decimal text (leading blanks, an optional sign, digits, at most one
// point) into the packed field of n bytes with d fraction digits. The field is zero-filled first,
// unless the arguments are refused.
int encodePacked(const char *text, unsigned char *field, int n, int d);

// Writes the packed field of n bytes with d fraction digits as text into `text`, which holds
// `size` characters and a terminating zero: '-' when the sign is 0xD, all 2n - 1 digits (leading
// zeros kept, '*' for a nibble above 9), and a point before the last d digits. Nothing is written
// when the result is kPackedBadArguments or kPackedTooLong.
int decodePacked(const unsigned char *field, int n, int d, char *text, int size);

// Writes the n bytes as 2n upper-case hexadecimal digits and a terminating zero into `text`,
// which holds `size` characters and the terminator; does nothing when they do not fit.
void hexText(const unsigned char *bytes, int n, char *text, int size);

}  // namespace rfc
