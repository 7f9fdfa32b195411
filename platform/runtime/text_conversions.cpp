// BRXbase1: the table of in-place text conversions. Every entry is one operation applied to
// one set of characters; the entry's position says which (BRX_CONVERSION_ENTRY).
#include "brx_runtime.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// The entry table holds one routine for each pairing of a character set with an operation, so its
// size must be the product of the two counts.
static_assert(int{BRX_CHARACTER_SET_COUNT} * int{BRX_OPERATION_COUNT} == BRX_CONVERSION_COUNT);
// The named trim conversions must fall on the single-character set, because each routine takes its
// set from its entry's quotient by the operation count.
static_assert(BRX_CONVERSION_ENTRY(BRX_CHARS_CH, BRX_TRIM_LEADING) == BRX_CONVERSION_TRIM_LEADING);
static_assert(BRX_CONVERSION_ENTRY(BRX_CHARS_CH, BRX_TRIM_TRAILING) ==
              BRX_CONVERSION_TRIM_TRAILING);

// Byte tests of their own, so that the result never depends on the C locale.
class CharacterSet {
public:
    CharacterSet(BRXCharacterSet set, int ch) : set_(set), ch_(static_cast<unsigned char>(ch)) {}

    bool contains(char c) const {
        const auto byte = static_cast<unsigned char>(c);
        switch (set_) {
        // Tab through carriage return are bytes 9 to 13, so space plus this range gives the six
        // ASCII whitespace bytes.
        case BRX_CHARS_WHITESPACE: return byte == ' ' || (byte >= '\t' && byte <= '\r');
        // Tab, newline and the other whitespace bytes below 0x20 count as control characters too.
        case BRX_CHARS_CONTROL: return byte < 0x20 || byte == 0x7f;
        case BRX_CHARS_DIGITS: return byte >= '0' && byte <= '9';
        case BRX_CHARS_CH: return byte == ch_;
        case BRX_CHARACTER_SET_COUNT: break;  // a count, not a set
        }
        return false;
    }

private:
    BRXCharacterSet set_;
    unsigned char ch_;
};

// Compacts in place: out never runs ahead of in, so each write lands on a byte already read; with
// digits, "a1b2" becomes "ab".
void removeAll(char *text, const CharacterSet &set, char) {
    char *out = text;
    for (const char *in = text; *in != '\0'; ++in) {
        if (!set.contains(*in)) *out++ = *in;
    }
    *out = '\0';
}

// Each maximal run of members becomes one replacement byte; with whitespace and '_', "a  b\t"
// becomes "a_b_". The output is never longer than the input.
void collapseRuns(char *text, const CharacterSet &set, char replacement) {
    char *out = text;
    for (const char *in = text; *in != '\0';) {
        if (!set.contains(*in)) {
            *out++ = *in++;
            continue;
        }
        while (*in != '\0' && set.contains(*in)) ++in;
        *out++ = replacement;
    }
    *out = '\0';
}

// Text with no member is left whole; a member at the start leaves an empty text.
void cutAtFirst(char *text, const CharacterSet &set, char) {
    while (*text != '\0' && !set.contains(*text)) ++text;
    *text = '\0';
}

void trimLeading(char *text, const CharacterSet &set, char) {
    const char *start = text;
    while (*start != '\0' && set.contains(*start)) ++start;
    // The source and destination overlap, so memmove is needed; the +1 carries the terminator
    // along.
    std::memmove(text, start, std::strlen(start) + 1);
}

void trimTrailing(char *text, const CharacterSet &set, char) {
    char *end = text + std::strlen(text);
    while (end > text && set.contains(end[-1])) --end;
    *end = '\0';
}

void trimBoth(char *text, const CharacterSet &set, char ch) {
    // Trimming the end first leaves less for trimLeading's memmove to shift.
    trimTrailing(text, set, ch);
    trimLeading(text, set, ch);
}

using Operation = void (*)(char *text, const CharacterSet &set, char ch);
// Each slot is assigned by its enum value, so the table matches the enum whatever order its values
// are declared in.
constexpr std::array<Operation, BRX_OPERATION_COUNT> kOperations = [] {
    std::array<Operation, BRX_OPERATION_COUNT> operations{};
    operations[BRX_REMOVE_ALL] = removeAll;
    operations[BRX_COLLAPSE_RUNS] = collapseRuns;
    operations[BRX_CUT_AT_FIRST] = cutAtFirst;
    operations[BRX_TRIM_BOTH] = trimBoth;
    operations[BRX_TRIM_LEADING] = trimLeading;
    operations[BRX_TRIM_TRAILING] = trimTrailing;
    return operations;
}();

// The entry number picks the set (quotient) and the operation (remainder); a null text does
// nothing and gives 0.
template <int entry>
int conversion(char *text, int ch) {
    if (text == nullptr) return 0;
    const CharacterSet set(static_cast<BRXCharacterSet>(entry / BRX_OPERATION_COUNT), ch);
    kOperations[entry % BRX_OPERATION_COUNT](text, set, static_cast<char>(ch));
    // Collapsing with ch 0 ends the text early, so the length is measured, not counted.
    return static_cast<int>(std::strlen(text));
}

// Expands to one instantiation per entry number, so table position i holds conversion<i>.
template <int... entries>
constexpr std::array<BRXTextRoutine, sizeof...(entries)> tableOf(
    std::integer_sequence<int, entries...>) {
    return {conversion<entries>...};
}

constexpr auto kConversions = tableOf(std::make_integer_sequence<int, BRX_CONVERSION_COUNT>{});

}  // namespace

// Hands C callers the start of the static table, which has BRX_CONVERSION_COUNT routines and lasts
// as long as the program.
extern "C" const BRXTextRoutine *getBRXConversionHelper(void) { return kConversions.data(); }
