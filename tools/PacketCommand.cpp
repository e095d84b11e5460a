// kvtool packet to-xml|to-ini [--gbk] [FILE]: converts a packet between its
// line form and its XML form. The terminal speaks UTF-8 unless --gbk is given.
#include <iostream>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "tools/KvTool.h"

namespace {

int Run(const std::vector<std::string>& args) {
  std::string direction, path;
  bool gbk = false;
  // The first word is the direction and the second the file. A third word sets the direction to
  // "?", which the check below rejects as wrong usage.
  for (const std::string& a : args) {
    if (a == "--gbk")
      gbk = true;
    else if (direction.empty())
      direction = a;
    else if (path.empty())
      path = a;
    else
      direction = "?";
  }
  if (direction != "to-xml" && direction != "to-ini") {
    std::cerr << "usage: kvtool packet to-xml|to-ini [--gbk] [FILE]\n";
    return 2;
  }

  // An empty path reads standard input. A file that cannot be opened throws, and main reports it
  // with status 1.
  std::string input = KvToolReadInput(path);
  std::string text;
  std::string error;
  // The packet code works on GBK, so terminal text is converted to GBK first. Text that cannot be
  // converted counts as failed input, not wrong usage.
  if (gbk) {
    text = std::move(input);
  } else if (!ConvertCodePage(input, CodePage::Utf8, CodePage::Gbk, text, error)) {
    std::cerr << "kvtool packet: input is not valid UTF-8 (or has no GBK equivalent): " << error << "\n";
    return 1;
  }

  QLIniPlus packet;
  QLString output;
  try {
    if (direction == "to-xml") {
      packet.FromString(text);
      output = packet.ToXml();
    } else {
      packet.FromXml(text);
      output = packet.ToString();
    }
  } catch (const TException& e) {
    std::cerr << "kvtool packet: " << e.Message << "\n";
    return 1;
  }

  // The result is converted back to UTF-8 for the terminal. With --gbk the GBK bytes are written
  // unchanged.
  if (!gbk) {
    std::string utf8;
    if (!ConvertCodePage(output, CodePage::Gbk, CodePage::Utf8, utf8, error)) {
      std::cerr << "kvtool packet: the packet holds bytes that are not GBK text (" << error
                << "); use --gbk for raw bytes\n";
      return 1;
    }
    output = QLString(std::move(utf8));
  }
  std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
  std::cout.flush();
  return std::cout ? 0 : 1;
}

KvToolRegistration reg({"packet", "packet to-xml|to-ini [--gbk] [FILE]", &Run});

}  // namespace
