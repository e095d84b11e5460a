#pragma once

#include "core/QLString.h"

// An 8-byte check text of `text`: its bytes, unsigned, are added into a
// 32-bit sum, and each byte of the sum, most significant first, becomes a
// pair: a byte of 33 or more is followed by "0"; a smaller one is written as
// "0" and the byte plus 32, so the pair is printable for any small byte.
// CheckSum("") is "0 0 0 0 " (each "0" followed by a blank).
QLString CheckSum(const QLString& text);
