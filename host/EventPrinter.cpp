/*
 * Converts the module's texts to UTF-8 output lines and writes them through TEventPrinter.
 * Conversion tries the whole text first and, when that fails, goes character by character so that
 * only the bytes that will not convert become \xNN escapes. A message appears twice on its line,
 * escaped raw and as the joined words the operator reads. TEventPrinter writes and flushes each
 * line under a mutex and keeps the last MESSAGE or QUESTION line.
 */
#include "host/EventPrinter.h"

#include <cstdio>
#include <vector>

#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"
#include "platform/WindowSystem.h"

namespace {

// Eight bytes hold the four characters of \xNN and the terminator.
std::string HexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

// The lines of a text, CR LF, CR or LF ending each.
std::vector<std::string> Lines(const std::string& text) {
  // The list starts with one empty line, so "a\r\nb\n" gives a, b and a trailing empty line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::string Trimmed(const std::string& text) { return QLString(text).Trim(); }

}  // namespace

namespace {

std::string OutputTextFrom(std::string_view text, CodePage from) {
  std::string out;
  if (ConvertCodePage(text, from, CodePage::Utf8, out)) return out;
  // Character by character, so that one bad byte does not hide the rest.
  out.clear();
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A byte in 0x81..0xFE is taken with the next byte as a pair; if the pair fails, only the lead
    // byte is escaped and the next byte is tried alone.
    size_t length = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    std::string piece;
    if (ConvertCodePage(text.substr(i, length), from, CodePage::Utf8, piece)) {
      out += piece;
      i += length;
    } else {
      out += HexByte(c);
      i += 1;
    }
  }
  return out;
}

}  // namespace

std::string OutputText(std::string_view gbk) { return OutputTextFrom(gbk, CodePage::Gbk); }

std::string ModuleOutputText(std::string_view text) { return OutputTextFrom(text, OperatorCodePage()); }

std::string RawMessageText(const QLString& text) {
  std::string escaped;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The CR of a CR LF is skipped and its LF writes the \n, so each break gives a single \n.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one break
    if (c == '\r' || c == '\n')
      escaped += "\\n";
    else if (c == '\\')
      escaped += "\\\\";
    else if (c == '\t')
      escaped += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20)
      escaped += HexByte(static_cast<unsigned char>(c));
    else
      escaped += c;
  }
  return ModuleOutputText(escaped);
}

std::string MessageWords(const QLString& text) {
  std::vector<std::string> lines = Lines(text);
  // For "%SERVER%\r\nE01\r\nNo funds" the words are "E01 No funds", since empty lines are skipped
  // below.
  if (!lines.empty() && lines.front() == "%SERVER%") lines.erase(lines.begin());
  std::string words;
  for (const std::string& line : lines) {
    std::string part = Trimmed(line);
    if (part.empty()) continue;
    if (!words.empty()) words += ' ';
    words += part;
  }
  // The words never spill over the line: control bytes left inside a line
  // (a tab) become blanks.
  for (char& c : words)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return ModuleOutputText(words);
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    default: return "none";
  }
}

std::string MessageLine(const QLString& text, bool question, int answer) {
  std::string line = std::string(question ? "QUESTION" : "MESSAGE") + " [" + RawMessageText(text) + "] " +
                     MessageWords(text);
  if (question) line += std::string(" -> ") + AnswerName(answer);
  return line;
}

std::string ReplyErrorCode(std::string_view replyXml) {
  QLIniPlus reply;
  try {
    // A reply that cannot be parsed prints as "-" rather than failing the REPLY line.
    reply.FromXml(replyXml);
  } catch (const TException&) {
    return "-";
  }
  if (!reply.HasSection("SYCOMRETZ")) return "-";
  QLString code = reply.GetValue("SYCOMRETZ", "ERRCOD");
  return code.empty() ? "-" : OutputText(code);
}

void TEventPrinter::Print(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  out_ << line << '\n';
  out_.flush();
  // This is set under the same lock as the write, so LastMessage never returns a line not yet
  // written.
  if (line.compare(0, 8, "MESSAGE ") == 0 || line.compare(0, 9, "QUESTION ") == 0) lastMessage_ = line;
}

std::string TEventPrinter::LastMessage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastMessage_;
}

void TEventPrinter::Message(const QLString& text, bool question, int answer) {
  Print(MessageLine(text, question, answer));
}
