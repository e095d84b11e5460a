/*
 * Builds a submission id from two 64-bit draws of a per-thread engine, which is seeded once per
 * thread from eight random_device values.
 */
#include "core/RequestId.h"

#include <cstdint>
#include <random>

std::string NewSubmissionId() {
  static thread_local std::mt19937_64 engine{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (int part = 0; part < 2; ++part) {
    uint64_t v = engine();
    // Each draw yields 16 hexadecimal digits, lowest nibble first.
    for (int i = 0; i < 16; ++i, v >>= 4) id.push_back(kHex[v & 15]);
  }
  return id;
}
