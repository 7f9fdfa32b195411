// The two forms of an OAG number: one signed decimal text ("-12.34") and the three texts of a
// segment (digits "1234", sign "-", decimal places "2").
#pragma once

#include <cstddef>

namespace ogbd {

// Size of the sign and decimal-places buffers parseValue writes into.
inline constexpr std::size_t kValuePartSize = 256;

// combineValue refuses a decimal-places count above this: no real amount has more, and the
// result's size must stay bounded by its input.
inline constexpr int kMaxDecimalPlaces = 1000;

// Splits the decimal text in value, in place, into its digits (left in value), its sign and its
// count of decimal places. Blanks around the text are dropped first; a leading '+' or '-' (or
// any other character that is neither a digit nor a point) becomes the sign, "+" when there is
// none; the first point, or the first comma when there is no point, is the separator. Always 1.
int parseValue(char *value, char (&sign)[kValuePartSize], char (&numDec)[kValuePartSize]);

// The signed decimal text of digits, sign (NULL or "" is "+") and decimal places (NULL or "" is
// 0), as a new heap block the caller frees with free(). Leading zeros of the digits are dropped,
// and zeros are added after "0." when the digits are fewer than the places. NULL when value is
// NULL, the places are negative or above kMaxDecimalPlaces, or memory is short.
char *combineValue(const char *value, const char *sign, const char *numDec);

}  // namespace ogbd
