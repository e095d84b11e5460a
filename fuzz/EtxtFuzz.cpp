// Encrypted files (".Etxt" data files and the installation's property
// files): a forged or damaged file must be refused, never read past its
// end; and any text sealed with a password opens to the same text.
#include <cstring>
#include <string>

#include "fuzz/FuzzInput.h"
#include "hostlibs/crypto/PropCrypt.h"

namespace {

TPropCrypt& Crypt() {
  static TPropCrypt crypt("fuzz-password");
  return crypt;
}

uint32_t ReadUint32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

// A header may ask for up to 1 GiB and ten passes, which a reader grants;
// the fuzzer spends its time on the form instead of on key derivation.
bool CheapToTry(std::string_view bytes) {
  if (bytes.size() < kCryptHeaderSize) return true;
  const TCryptCost minimum = TCryptCost::Minimum();
  return ReadUint32(bytes, 5) <= minimum.OpsLimit + 1 && ReadUint32(bytes, 9) <= minimum.MemLimitKiB * 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = AsText(data, size);
  if (CheapToTry(bytes)) {
    for (TCryptPurpose purpose : {TCryptPurpose::Data, TCryptPurpose::Property}) {
      try {
        Crypt().Decrypt(bytes, purpose);
      } catch (const std::runtime_error&) {
      }
    }
  }
  if (size <= 4096) {
    const std::string sealed = Crypt().Encrypt(bytes, TCryptPurpose::Data, TCryptCost::Minimum());
    if (Crypt().Decrypt(sealed, TCryptPurpose::Data) != bytes) PropertyBroken("a sealed text opened changed");
  }
  return 0;
}
