// Texts that the packed-decimal tests compare.
#pragma once

#include "field_codec.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The bytes as upper-case hexadecimal digits.
inline std::string hexOf(const std::vector<unsigned char> &bytes) {
    std::string text(bytes.size() * 2 + 1, '\0');
    rfc::hexText(bytes.data(), static_cast<int>(bytes.size()), text.data(),
                 static_cast<int>(text.size()) - 1);
    text.pop_back();
    return text;
}

// Canonical form of a decimal text, so that texts of one number compare equal whatever their
// padding: "-" when negative, the integer digits without leading zeros ("0" when there are
// none), a point, and the fraction digits without trailing zeros, padded with zeros to
// `decimals`. The text is one that encodePacked accepts or that decodePacked writes.
inline std::string canonicalDecimal(std::string_view text, int decimals) {
    size_t at = text.find_first_not_of(' ');
    if (at == std::string_view::npos) at = text.size();
    std::string result;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        if (text[at] == '-') result = "-";
        ++at;
    }
    const std::string_view number = text.substr(at);
    const size_t point = number.find('.');
    std::string_view integer = number.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : number.substr(point + 1);
    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
    fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);

    result += integer.empty() ? "0" : integer;
    result += '.';
    result += fraction;
    if (static_cast<int>(fraction.size()) < decimals)
        result.append(decimals - fraction.size(), '0');
    return result;
}
