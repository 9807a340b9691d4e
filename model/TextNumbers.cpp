/*
 * Converts numbers to and from UTF-16 text. Writers append fixed-width upper-case hex or plain
 * decimal digits. Readers take hex fields or leading decimal digits, stop at the first character
 * that does not fit and never report an error.
 */
#include "model/TextNumbers.h"

#include <limits>

namespace zelkor9 {

void AppendHex(std::u16string& out, uint32_t value, int digits) {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Starts at the highest nibble. With digits 2 and value 0x1AB the shifts are 4 and 0, so "AB"
    // is appended and the higher digits are dropped. Zero or fewer digits appends nothing.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xFu]);
    }
}

void AppendDecimal(std::u16string& out, long long value) {
    // Digits are produced from the magnitude as unsigned so the most negative value works.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // 24 slots are enough, because the largest unsigned 64-bit magnitude has 20 digits.
    char16_t digits[24];
    size_t count = 0;
    // The do-while makes 0 produce "0" instead of nothing.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        out.push_back(u'-');
    }
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

std::u16string DecimalText(long long value) {
    std::u16string text;
    AppendDecimal(text, value);
    return text;
}

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

bool IsHexDigit(char16_t c) {
    return HexDigitValue(c) >= 0;
}

uint32_t HexField(std::u16string_view text, size_t offset, size_t width) {
    uint32_t value = 0;
    // For example, "12G4" with offset 0 and width 4 stops at 'G' and gives 0x12.
    for (size_t i = offset; i < offset + width && i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0) {
            break;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

uint32_t LeadingUnsigned(std::u16string_view text) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    uint32_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        const auto digit = static_cast<uint32_t>(c - u'0');
        // Saturates once value*10+digit would exceed kMax, and then stays at kMax for any further
        // digits. For example, "4294967296" gives 4294967295.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

} // namespace zelkor9
