#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkor9 {

// Numbers as the settings files write and read them. Writers use fixed-width upper-case
// hexadecimal and plain decimal; readers are lenient in the way the stored files need:
// they take what digits there are and never fail.

// Appends `value` as exactly `digits` upper-case hexadecimal digits ("%.2X", "%.4X").
void AppendHex(std::u16string& out, uint32_t value, int digits);
// Appends the decimal form of `value` ("%d", "%u").
void AppendDecimal(std::u16string& out, long long value);
std::u16string DecimalText(long long value);

bool IsHexDigit(char16_t c);
int HexDigitValue(char16_t c); // -1 for a character that is no hex digit

// The field of `width` characters at `offset` of `text`, read as hexadecimal up to the
// first character that is not a hex digit. Characters beyond the end of `text` count as
// missing, so a short or broken field gives a smaller value or 0.
uint32_t HexField(std::u16string_view text, size_t offset, size_t width);

// Leading decimal digits as an unsigned 32-bit value, saturating at its maximum; 0 when
// the text does not start with a digit.
uint32_t LeadingUnsigned(std::u16string_view text);

} // namespace zelkor9
