// The line-form readers against a plain reference written straight from the
// rules (byte by byte, record by record, section body by section body), on
// many random texts: escapes, "<", empty values, repeated and unsorted
// keys, GBK bytes, CR/LF variants, comments, headers and texts cut short.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/QLIniPlus.h"

namespace {

using Record = std::map<std::string, std::string>;
using Body = std::vector<Record>;
using Packet = std::map<std::string, Body>;

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  std::string out;
  size_t last = 0;
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, last)) {
    out += s.substr(last, p - last) + to;
    last = p + from.size();
  }
  return out + s.substr(last);
}

// A record line, scanned once with the marks of the rules.
Record RefRecord(const std::string& t) {
  Record r;
  bool keyStarted = false, eqSeen = false, valueStarted = false;
  long keyStart = -1, keyEnd = -1, valueStart = -1, lastNonBlank = -1;
  auto store = [&] {
    if (keyStarted && eqSeen) {
      std::string value;
      if (valueStarted) value = t.substr(valueStart, lastNonBlank - valueStart + 1);
      value = ReplaceAll(ReplaceAll(value, "<+Rx7Ytsc/>", "\r\n"), "<+Nx7Ytsc/>", "\n");
      r[t.substr(keyStart, keyEnd - keyStart + 1)] = value;
    }
    keyStarted = eqSeen = valueStarted = false;
    keyStart = keyEnd = valueStart = lastNonBlank = -1;
  };
  for (long i = 0; i < static_cast<long>(t.size()); ++i) {
    char c = t[i];
    if (c == '=' && !eqSeen) {
      keyEnd = lastNonBlank;
      eqSeen = true;
    } else if (c == ';' && i > 0 && t[i - 1] == ' ') {
      store();
    } else if (c != ' ') {
      lastNonBlank = i;
      if (!keyStarted && !eqSeen) {
        keyStarted = true;
        keyStart = i;
      } else if (eqSeen && !valueStarted) {
        valueStarted = true;
        valueStart = i;
      }
    }
  }
  store();
  return r;
}

Body RefBody(const std::string& text) {
  Body body;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    bool comment = first != std::string::npos && (line[first] == '#' || line[first] == ';');
    if (line.size() >= 2 && !comment) body.push_back(RefRecord(line));
    if (lf == std::string::npos) return body;
    start = lf + 1;
  }
}

bool RefHeader(const std::string& line, std::string& name) {
  size_t open = line.find_first_not_of(" \t");
  if (open == std::string::npos || line[open] != '[') return false;
  long standing = -1;
  for (size_t i = open + 1; i < line.size(); ++i) {
    if (standing >= 0) {
      if (line[i] != ' ' && line[i] != '\t' && line[i] != '\r') standing = -1;
    } else if (line[i] == ']') {
      standing = static_cast<long>(i);
    }
  }
  if (standing < 0) return false;
  name = line.substr(open + 1, standing - open - 1);
  return true;
}

// Bodies are cut out first and each read when the next header (or the end)
// is reached, as the rules tell it.
Packet RefPacket(const std::string& text) {
  Packet p;
  bool open = false;
  std::string openName;
  size_t bodyStart = 0, pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string::npos ? text.size() : lf;
    size_t next = lf == std::string::npos ? text.size() : lf + 1;
    std::string name;
    if (RefHeader(text.substr(pos, end - pos), name)) {
      if (open) p[openName] = RefBody(text.substr(bodyStart, pos - bodyStart));
      open = true;
      openName = name;
      bodyStart = next;
    }
    pos = next;
  }
  if (open) p[openName] = RefBody(text.substr(bodyStart));
  return p;
}

Record Plain(const QLProperty& r) {
  Record out;
  for (const auto& [k, v] : r) out.emplace(k, v);
  return out;
}

Body Plain(const QLPropertyVector& v) {
  Body out;
  for (const QLProperty& r : v) out.push_back(Plain(r));
  return out;
}

Packet Plain(const QLIniPlus& p) {
  Packet out;
  for (const auto& [name, body] : p) out.emplace(name, Plain(body));
  return out;
}

// Pieces random texts are made of: every byte that means something to the
// reader, whole and broken escapes, and GBK characters (one with a second
// byte in the letter range, one whose second byte is "[").
const std::vector<std::string> kPieces = {
    "A", "B", "a", "K1", "NAME", "0", "9", " ", " ", "  ", ";", " ;", " ; ", "=", " = ", "\r\n", "\n", "\r", "\t",
    "#", "[", "]", "[S]", "[T]\r\n", " [S] \r\n", "[A]x]", "<", "<+", "<+Rx7Ytsc/>", "<+Nx7Ytsc/>", "<+Rx7Y", ">",
    "\xD6\xD0", "\xB7\x61", "\x81\x5B", "\xFF", std::string("\0", 1), "\"", ",", "&"};

std::string RandomText(std::mt19937& rng, size_t pieces) {
  std::string out;
  std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
  for (size_t i = 0; i < pieces; ++i) out += kPieces[pick(rng)];
  return out;
}

// A well-formed packet as a writer would make it, then disturbed: keys out
// of order or repeated, CR LF made LF, cut at a random byte.
std::string RandomPacketText(std::mt19937& rng) {
  std::uniform_int_distribution<int> small(0, 5);
  std::string out;
  int sections = small(rng);
  for (int s = 0; s < sections; ++s) {
    out += "[" + RandomText(rng, small(rng) % 3) + "]\r\n";
    int records = small(rng);
    for (int r = 0; r < records; ++r) {
      int fields = small(rng);
      for (int f = 0; f < fields; ++f) {
        if (f) out += " ;";
        std::string key = std::string(1, static_cast<char>('A' + (rng() % 6))) + (rng() % 2 ? "" : "X");
        out += key + "=" + RandomText(rng, small(rng));
      }
      out += rng() % 4 ? "\r\n" : "\n";
    }
  }
  if (!out.empty() && rng() % 3 == 0) out.resize(rng() % out.size());
  return out;
}

}  // namespace

TEST(LineFormDifferential, ReadsRandomTextsAsTheReference) {
  std::mt19937 rng(20261213);
  for (int i = 0; i < 20000; ++i) {
    std::string text = i % 2 ? RandomPacketText(rng) : RandomText(rng, rng() % 60);
    SCOPED_TRACE(::testing::PrintToString(text));

    QLIniPlus packet;
    packet.SetValue("OLD", "K", "V");
    packet.FromString(text);
    ASSERT_EQ(Plain(packet), RefPacket(text));

    QLPropertyVector body{QLProperty{{"OLD", "1"}}};
    body.FromString(text);
    ASSERT_EQ(Plain(body), RefBody(text));

    QLProperty record{{"OLD", "1"}};
    record.FromString(text);
    ASSERT_EQ(Plain(record), RefRecord(text));
  }
}

TEST(LineFormDifferential, ReadsWrittenPacketsBack) {
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    QLIniPlus packet;
    int records = static_cast<int>(rng() % 20);
    for (int r = 0; r < records; ++r)
      for (int f = 0; f < 8; ++f) {
        // Values without " ;" and outer blanks, which the form cannot carry.
        std::string value = RandomText(rng, rng() % 6);
        value = ReplaceAll(value, " ;", "x;");
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        packet.SetValue(rng() % 2 ? "S" : "T", "K" + std::to_string(rng() % 12), value, r);
      }
    QLString text = packet.ToString();
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    QLIniPlus back;
    back.FromString(text);
    ASSERT_EQ(Plain(back), RefPacket(text));
  }
}
