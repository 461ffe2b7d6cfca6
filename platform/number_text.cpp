#include "platform/number_text.h"

namespace halvex {

void AppendHexText(std::string& text, std::uint32_t value, int digits) {
  int count = 1;  // the digits `value` needs
  while (count < 8 && (value >> (4 * count)) != 0) ++count;
  if (digits > count) text.append(static_cast<std::size_t>(digits - count), '0');
  for (int digit = count - 1; digit >= 0; --digit) {
    text += "0123456789ABCDEF"[(value >> (4 * digit)) & 0xFu];
  }
}

void AppendDecimalText(std::string& text, std::uint32_t value) {
  char digits[10];  // enough for 4294967295
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text += digits[--count];
}

}  // namespace halvex
