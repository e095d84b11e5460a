/*
 * Sums the text's bytes into 32 bits and writes each sum byte, high first, as a printable
 * two-character pair.
 */
#include "format/CheckSum.h"

#include <cstdint>

QLString CheckSum(const QLString& text) {
  uint32_t sum = 0;
  for (unsigned char c : text) sum += c;
  QLString out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char b = static_cast<unsigned char>(sum >> shift);
    if (b >= 33) {
      out += static_cast<char>(b);
      out += '0';
    } else {
      out += '0';
      out += static_cast<char>(b + 32);
    }
  }
  return out;
}
