#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "core/QLString.h"

// The output lines of the scripted driver, one per event, in UTF-8:
//
//   OPEN CLASS                      a window was shown
//   CLOSE CLASS                     a window was closed
//   MESSAGE [raw text] words        a message box with one button
//   QUESTION [raw text] words -> answer
//                                   a message box with several buttons and
//                                   the button taken
//   SEND TRANSACTION                a request left for the server
//   REPLY TRANSACTION ERRCOD        its reply ("-" when none was read)
//
// `raw text` is the text the window system was given, on one line
// (line breaks written "\n", a backslash "\\"); `words` is what the
// operator reads, on one line: the server error form ("%SERVER%" CR LF code
// CR LF message CR LF detail) as "code message detail", any other text with
// its lines joined by blanks. The module's texts are GBK; the formatters
// take GBK and give UTF-8 (a byte that is not GBK is written "\xNN").

// GBK to UTF-8 for output, never failing.
std::string OutputText(std::string_view gbk);
// A text of the module to UTF-8 for output: from the operator's code page
// (Big5 for a traditional-Chinese operator), never failing.
std::string ModuleOutputText(std::string_view text);
// The raw form of a message text (UTF-8, escaped onto one line).
std::string RawMessageText(const QLString& text);
// The words of a message text (UTF-8, one line).
std::string MessageWords(const QLString& text);
// "MESSAGE [...] ..." or "QUESTION [...] ... -> answer".
std::string MessageLine(const QLString& text, bool question, int answer);
// The name of a message box answer as scripts write it ("yes", "ok" ...).
const char* AnswerName(int answer);
// ERRCOD of record 0 of "SYCOMRETZ" in a reply's XML form; "-" when the
// reply is no packet or has none.
std::string ReplyErrorCode(std::string_view replyXml);

// Writes the lines; any thread may print (the payee look-up worker
// exchanges with the server in the background).
class TEventPrinter {
 public:
  explicit TEventPrinter(std::ostream& out) : out_(out) {}

  // `line` is UTF-8.
  void Print(const std::string& line);
  // The last MESSAGE or QUESTION line printed; empty before the first.
  std::string LastMessage() const;

  void Open(const QLString& className) { Print("OPEN " + OutputText(className)); }
  void Close(const QLString& className) { Print("CLOSE " + OutputText(className)); }
  void Message(const QLString& text, bool question, int answer);
  void Send(const std::string& transaction) { Print("SEND " + transaction); }
  void Reply(const std::string& transaction, const std::string& errorCode) {
    Print("REPLY " + transaction + " " + errorCode);
  }

 private:
  mutable std::mutex mutex_;
  std::ostream& out_;
  std::string lastMessage_;
};
