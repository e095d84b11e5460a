// kvtool sysprop encrypt|decrypt: writes and reads the encrypted files of an
// installation ("SysProp" folder) and the module's encrypted data files.
//
//   kvtool sysprop encrypt|decrypt [--password-file FILE] [--app NAME]
//                  [--data] [--ops N --mem-kib N] [-o OUT] [IN]
//
// The password comes from --password-file, else from the crypto library's
// settings (KV_CRYPT_PASSWORD, KV_CRYPT_PASSWORD_FILE, or the registry value
// CryptPasswordFile of --app). It is never taken on the command line, where
// other users could read it. Files are taken and written byte for byte; a
// property file holds the GBK line form of a packet.
#include <fstream>
#include <iostream>

#include "hostlibs/crypto/PropCrypt.h"
#include "tools/KvTool.h"

namespace {

constexpr const char* kUsage =
    "usage: kvtool sysprop encrypt|decrypt [--password-file FILE] [--app NAME] [--data] "
    "[--ops N --mem-kib N] [-o OUT] [IN]\n";

bool ParseNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = static_cast<uint32_t>(std::stoul(text));
  return true;
}

int Run(const std::vector<std::string>& args) {
  std::string direction, input, output, passwordFile, app;
  TCryptPurpose purpose = TCryptPurpose::Property;
  TCryptCost cost = TCryptCost::Default();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasNext = i + 1 < args.size();
    if (a == "--password-file" && hasNext) {
      passwordFile = args[++i];
    } else if (a == "--app" && hasNext) {
      app = args[++i];
    } else if (a == "--data") {
      purpose = TCryptPurpose::Data;
    } else if (a == "--ops" && hasNext) {
      if (!ParseNumber(args[++i], cost.OpsLimit)) return std::cerr << kUsage, 2;
    } else if (a == "--mem-kib" && hasNext) {
      if (!ParseNumber(args[++i], cost.MemLimitKiB)) return std::cerr << kUsage, 2;
    } else if (a == "-o" && hasNext) {
      output = args[++i];
    } else if (direction.empty() && (a == "encrypt" || a == "decrypt")) {
      direction = a;
    } else if (input.empty() && !a.starts_with("--")) {
      input = a;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (direction.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (!cost.IsAcceptable()) {
    std::cerr << "kvtool sysprop: --ops must be 1 to 10 and --mem-kib 8 to 1048576\n";
    return 2;
  }

  std::string password, error;
  bool ok = passwordFile.empty() ? ReadCryptPassword(app, password, error)
                                 : ReadPasswordFile(passwordFile, password, error);
  if (!ok) {
    std::cerr << "kvtool sysprop: " << error << "\n";
    return 1;
  }

  std::string data = KvToolReadInput(input);
  TPropCrypt crypt(std::move(password));
  std::string result;
  try {
    result = direction == "encrypt" ? crypt.Encrypt(data, purpose, cost) : crypt.Decrypt(data, purpose);
  } catch (const std::exception& e) {
    std::cerr << "kvtool sysprop: " << e.what() << "\n";
    return 1;
  }

  if (output.empty() || output == "-") {
    std::cout.write(result.data(), static_cast<std::streamsize>(result.size()));
    return std::cout.good() ? 0 : 1;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(result.data(), static_cast<std::streamsize>(result.size()));
  out.close();
  if (!out) {
    std::cerr << "kvtool sysprop: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

const KvToolRegistration kRegistration({"sysprop", "sysprop encrypt|decrypt [--password-file FILE] [--data] [-o OUT] [IN]", &Run});

}  // namespace
