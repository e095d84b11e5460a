/*
 * Wraps libsodium for the server's secrets: Argon2id password hashes, random session tokens, and
 * hex BLAKE2b-256 digests of tokens and request bodies. Every public function calls EnsureSodium
 * first, so the library is initialised before any other sodium call. Hashing and verifying both
 * hold a HashSlot while they run, so only a few Argon2id computations use memory at once across
 * all threads. VerifyAgainstDummy reuses HashPassword and VerifyPassword, so a dummy check costs
 * what a real one does.
 */
#include "server/Secrets.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace kvt {
namespace {

void EnsureSodium() {
  // The static's initialiser runs once per process; if sodium_init fails it throws, the static
  // stays uninitialised, and the next call tries again.
  static const bool ready = [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    return true;
  }();
  (void)ready;
}

std::string Hex(const unsigned char* bytes, size_t n) {
  // sodium_bin2hex writes a closing NUL, hence the extra byte that pop_back drops: a 32-byte
  // digest fills 65 chars and returns 64.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

// Each Argon2id verification holds 64 MiB for a moment. Many logins at once
// would ask for that many times over and fail for want of memory, refusing
// operators whose passwords are right; so they take turns instead.
std::counting_semaphore<16>& HashSlots() {
  // The count is the hardware's thread count clamped to 1..4; an unknown count, reported as 0,
  // gives 1 slot. The template's 16 is only the ceiling.
  static std::counting_semaphore<16> slots(
      static_cast<std::ptrdiff_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  return slots;
}

class HashSlot {
 public:
  HashSlot() { HashSlots().acquire(); }
  ~HashSlot() { HashSlots().release(); }
  HashSlot(const HashSlot&) = delete;
  HashSlot& operator=(const HashSlot&) = delete;
};

}  // namespace

std::string HashPassword(std::string_view password, PasswordCost cost) {
  EnsureSodium();
  unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  // Any cost other than Moderate or Minimal keeps the Interactive limits.
  if (cost == PasswordCost::Moderate) {
    ops = crypto_pwhash_OPSLIMIT_MODERATE;
    mem = crypto_pwhash_MEMLIMIT_MODERATE;
  } else if (cost == PasswordCost::Minimal) {
    ops = crypto_pwhash_OPSLIMIT_MIN;
    mem = crypto_pwhash_MEMLIMIT_MIN;
  }
  char out[crypto_pwhash_STRBYTES];
  // The slot is taken only after the limits are chosen and is held until the hash returns or
  // throws.
  HashSlot slot;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return out;
}

bool VerifyPassword(std::string_view password, const std::string& encodedHash) {
  EnsureSodium();
  // A stored value of any other form is refused at once, without waiting for a slot or spending
  // hash time.
  if (encodedHash.rfind("$argon2id$", 0) != 0) return false;
  HashSlot slot;
  return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

void VerifyAgainstDummy(std::string_view password) {
  static std::once_flag once;
  static std::string dummy;
  // The dummy is hashed once, at the Interactive cost, from a random token that no password will
  // match.
  std::call_once(once, [] { dummy = HashPassword(NewToken()); });
  (void)VerifyPassword(password, dummy);
}

std::string NewToken() {
  EnsureSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(sizeof bytes, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, sizeof bytes, variant);
  // The buffer's length counts a closing NUL; cutting at the first NUL leaves the 43 characters
  // that 32 bytes make.
  out.resize(out.find('\0'));
  return out;
}

std::string TokenHash(std::string_view token) {
  EnsureSodium();
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  return Hex(digest, sizeof digest);
}

std::string BodyHash(std::string_view transaction, std::string_view body) {
  EnsureSodium();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 32);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(transaction.data()), transaction.size());
  const unsigned char zero = 0;
  // The zero byte separates the two parts, so ("ab", "c") and ("a", "bc") give different digests.
  crypto_generichash_update(&state, &zero, 1);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(body.data()), body.size());
  unsigned char digest[32];
  crypto_generichash_final(&state, digest, sizeof digest);
  return Hex(digest, sizeof digest);
}

}  // namespace kvt
