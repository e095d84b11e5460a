/*
 * Parses kvcounter's command line with CLI11 from one option table, built by Describe for both the
 * parse and the help text, so the two always list the same options. Validators give their own
 * plain messages. ParseCounterCommandLine turns CLI11's errors into std::invalid_argument with the
 * reason alone. It then checks the combinations CLI11 does not check: headless against window
 * options, the demo server against --page-size, and --screen-size against --screenshot.
 */
#include "host/CounterCommandLine.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <stdexcept>

#include "KVInstallInfo.h"
#include "host/OperatorLanguage.h"

namespace {

// A value may not be empty: "--server ''" is as much a mistake as a
// missing one.
CLI::Validator NotEmpty(const std::string& option) {
  // CLI11 takes an empty returned string as acceptance and any other string as the error message.
  return CLI::Validator(
      [option](const std::string& value) { return value.empty() ? option + " needs a value" : std::string(); }, "");
}

CLI::Validator PageSize() {
  return CLI::Validator(
      [](const std::string& n) {
        // At most six digits keeps std::stoi inside int, and the digit test comes before it, so
        // stoi never sees a sign or a letter; "0" fails the lower bound, and "1000000" fails on
        // its seven characters.
        if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1)
          return "--page-size takes a number of records from 1, not \"" + n + "\"";
        return std::string();
      },
      "");
}

CLI::Validator Language() {
  return CLI::Validator(
      [](const std::string& language) {
        return IsOperatorLanguage(language) ? std::string()
                                            : "--language is zh_CN, zh_TW or en, not \"" + language + "\"";
      },
      "");
}

CLI::Validator ScreenSize() {
  return CLI::Validator(
      [](const std::string& size) {
        int width = 0, height = 0;
        char x = 0, rest = 0;
        // The result is exactly 3 only when nothing follows the height, and %5d reads at most five
        // digits: "800x600" passes, "800x600x" scans 4 and fails, and "123456x9" reads width 12345
        // with x as '6' and fails.
        if (std::sscanf(size.c_str(), "%5d%c%5d%c", &width, &x, &height, &rest) != 3 || x != 'x' || width < 320 ||
            height < 240)
          return "--screen-size takes WIDTHxHEIGHT from 320x240, not \"" + size + "\"";
        return std::string();
      },
      "");
}

// Binds every option to a field of `o` or to `screenSize`, so parsing fills the result directly.
void Describe(CLI::App& app, TCounterCommandLine& o, std::string& screenSize) {
  app.description(
      "kvcounter: the treasury counter with the KVPayment module. Without --server it starts its own demo "
      "treasury server (kvtreasury --seed demo) on a free loopback port, and it lays out a demo installation "
      "in a temporary folder unless --install names one.");
  app.footer(
      "Modes:\n"
      "  kvcounter [OPTIONS]                         the counter's window (needs a display)\n"
      "  kvcounter --screenshot N|CLASS FILE.png ... pictures of windows, without a screen\n"
      "  kvcounter --headless --script FILE          the scripted driver: one output line per event\n"
      "\n"
      "Environment:\n"
      "  KV_SOURCE_DIR  a folder holding data/ and scripts/install-demo, in place of the installed\n"
      "                 share/kvpayment (or a source tree)\n"
      "\n"
      "Exit status: 0 done, 1 failed (a script's command or expectation, the server, the installation),\n"
      "2 wrong usage or a script outside the language.");
  // As before CLI11: an option given twice takes its last value, but for
  // the repeatable ones.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // With no name, set_help_flag removes CLI11's own help flag, so -h and --help become a plain
  // flag that sets Help instead of ending the parse.
  app.set_help_flag();
  app.add_flag("-h,--help", o.Help, "print this help and exit");
  app.add_flag("--version", o.Version, "print the version and exit");
  app.add_flag("--headless", o.Headless, "run the scripted driver, without a window (needs --script)");
  app.add_option("--script", o.ScriptPath, "with --headless: the script to run")->type_name("FILE")->check(
      NotEmpty("--script"));
  app.add_option("--server", o.ServerUrl,
                 "the treasury server; \"demo\": an embedded demo server (the default, unless the counter's "
                 "window remembers another from its last login)")
      ->type_name("URL")
      ->check(NotEmpty("--server"));
  app.add_option("--install", o.InstallDir, "lay out a demo installation there once and reuse it")
      ->type_name("DIR")
      ->check(NotEmpty("--install"));
  app.add_option("--page-size", o.PageSize, "records per page of the embedded demo server's lists")
      ->type_name("N")
      ->check(PageSize());
  app.add_option("--language", o.Language, "the operator's language: zh_CN, zh_TW or en")
      ->type_name("LANG")
      ->check(Language());
  app.add_option("--password-file", o.PasswordFile, "password of logins that name none (first line of FILE)")
      ->type_name("FILE")
      ->check(NotEmpty("--password-file"));
  // TakeAll overrides the TakeLast default, so each repeated --screenshot adds one pair of target
  // and file.
  app.add_option("--screenshot", o.Shots, "render a menu command or window class into a PNG file (repeatable)")
      ->type_name("N|CLASS FILE.png")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--set", o.Sets, "with --screenshot: type TEXT into a field of each window first (repeatable)")
      ->type_name("CONTROL TEXT")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--user", o.User, "with --screenshot: the operator (default K100001)")
      ->type_name("USER")
      ->check(NotEmpty("--user"));
  app.add_option("--screen-size", screenSize, "with --screenshot: take the pictures on a screen of that size")
      ->type_name("WIDTHxHEIGHT")
      ->check(ScreenSize());
  // Unknown arguments stay in remaining() instead of failing the parse, so the parse can name one
  // itself as an unknown option.
  app.allow_extras();
}

// The name of the option a CLI11 message begins with ("--server: ...").
std::string OptionOf(const std::string& message) { return message.substr(0, message.find(':')); }

}  // namespace

TCounterCommandLine ParseCounterCommandLine(const std::vector<std::string>& args) {
  TCounterCommandLine o;
  std::string screenSize;
  CLI::App app;
  Describe(app, o, screenSize);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::ValidationError& e) {
    // "--page-size: --page-size takes ...": the validator's words alone.
    const std::string message = e.what();
    // E.g. "--page-size: --page-size takes a number...": the option is "--page-size" (11
    // characters), and searching from 11 finds its second occurrence, where the validator's text
    // begins.
    const std::string option = OptionOf(message);
    const size_t words = message.find(option, option.size());
    // When the option does not appear a second time, the whole CLI11 message is kept.
    throw std::invalid_argument(words == std::string::npos ? message : message.substr(words));
  } catch (const CLI::ArgumentMismatch& e) {
    // An option short of its values, such as a --server with nothing after it, is reported under
    // the option's name alone.
    throw std::invalid_argument(OptionOf(e.what()) + " needs a value");
  } catch (const CLI::ParseError& e) {
    throw std::invalid_argument(e.what());
  }
  // Help and version return before any combination checks, so "--help --script x" still prints the
  // help.
  if (o.Help || o.Version) return o;
  if (!app.remaining().empty()) throw std::invalid_argument("unknown option " + app.remaining().front());
  if (o.Headless) {
    if (o.ScriptPath.empty()) throw std::invalid_argument("--script FILE is required");
    // app.count tells only whether the option was given; any of these three makes the headless run
    // a usage error.
    for (const char* option : {"--screenshot", "--set", "--user"})
      if (app.count(option) > 0) throw std::invalid_argument(std::string(option) + " applies to the window, not to --headless");
  } else if (!o.ScriptPath.empty()) {
    throw std::invalid_argument("--script runs with --headless");
  }
  // "demo" becomes the same empty URL as a missing --server, while DemoServer records that it was
  // named.
  if (o.ServerUrl == "demo") {
    o.ServerUrl.clear();
    o.DemoServer = true;
  }
  // Comes after the "demo" conversion, so "--server demo --page-size 5" is accepted and a real URL
  // with a page size is refused.
  if (!o.ServerUrl.empty() && o.PageSize > 0)
    throw std::invalid_argument("--page-size applies to the embedded demo server only, not to --server");
  if (!screenSize.empty()) {
    if (o.Shots.empty()) throw std::invalid_argument("--screen-size applies to --screenshot only");
    // The validator has already accepted the form, so this scan fills both numbers: "1024x768"
    // gives 1024 and 768.
    std::sscanf(screenSize.c_str(), "%5dx%5d", &o.ScreenWidth, &o.ScreenHeight);
  }
  return o;
}

// Builds a separate app with the same table, so the help text never differs from what the parse
// accepts.
std::string CounterHelp() {
  TCounterCommandLine o;
  std::string screenSize;
  CLI::App app("", "kvcounter");
  Describe(app, o, screenSize);
  return app.help();
}

// KV_VERSION comes from KVInstallInfo.h.
std::string CounterVersion() { return std::string("kvcounter ") + KV_VERSION; }
