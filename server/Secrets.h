#pragma once

#include <string>
#include <string_view>

namespace kvt {

// How much work an Argon2id password hash costs. Interactive is the
// server's default; Minimal keeps test fixtures quick and is still Argon2id.
enum class PasswordCost { Interactive, Moderate, Minimal };

// The encoded Argon2id hash ("$argon2id$v=19$..."), salt included.
// Raises std::runtime_error when memory for the hash cannot be had.
std::string HashPassword(std::string_view password, PasswordCost cost = PasswordCost::Interactive);
bool VerifyPassword(std::string_view password, const std::string& encodedHash);
// Spends the time of one verification without a stored hash, so that an
// unknown user number answers as slowly as a wrong password.
void VerifyAgainstDummy(std::string_view password);

// A fresh session token: 32 random bytes, URL-safe Base64 without padding.
std::string NewToken();
// Hex BLAKE2b-256 digests: what is stored in place of a token, and the
// fingerprint of a request body for idempotent retries.
std::string TokenHash(std::string_view token);
std::string BodyHash(std::string_view transaction, std::string_view body);

}  // namespace kvt
