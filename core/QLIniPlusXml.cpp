#include <pugixml.hpp>

#include <cstring>
#include <tuple>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/TException.h"

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Attribute values are quoted; CR, LF and tab become character references so
// that a reader's attribute normalisation cannot turn them into blanks.
void AppendAttributeValue(QLStringBuffer& out, std::string_view v) {
  size_t last = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(v[i]);
    std::string_view rep;
    char ref[8];
    switch (c) {
      case '&': rep = "&amp;"; break;
      case '<': rep = "&lt;"; break;
      case '>': rep = "&gt;"; break;
      case '"': rep = "&quot;"; break;
      default:
        if (c >= 0x20) continue;
        int n = 0;
        ref[n++] = '&';
        ref[n++] = '#';
        if (c >= 10) ref[n++] = static_cast<char>('0' + c / 10);
        ref[n++] = static_cast<char>('0' + c % 10);
        ref[n++] = ';';
        rep = std::string_view(ref, n);
    }
    out.Append(v.substr(last, i - last));
    out.Append(rep);
    last = i + 1;
  }
  out.Append(v.substr(last));
}

// The document model works on zero-terminated texts, so a NUL byte cannot
// travel in this form.
void CheckCarriable(std::string_view text, size_t recordNumber, std::string_view key) {
  if (text.find('\0') != std::string_view::npos)
    throw TException(QLString("BLXPP10  ;") + QLString::FromInt(static_cast<long long>(recordNumber)) + " ;" +
                     QLString(key));
}

// The parser keeps names and values as zero-terminated texts; they are
// short, so they are measured and compared here rather than by library
// calls, which cost a tenth of a read.
size_t Length(const char* s) {
  for (size_t n = 0; n < 16; ++n)
    if (s[n] == '\0') return n;
  return 16 + std::strlen(s + 16);
}

bool NameIs(const char* name, std::string_view wanted) {
  for (size_t i = 0; i < wanted.size(); ++i)
    if (name[i] != wanted[i]) return false;  // also stops at a shorter name's end
  return name[wanted.size()] == '\0';
}

bool Is(const pugi::xml_node& node, std::string_view name) { return NameIs(node.name(), name); }

// A numeric character reference above 127 names a Unicode character, which
// the parser would store as UTF-8 among the GBK bytes. Documents holding one
// are read the way a wide-character document model reads them: the whole
// text to UTF-8 first, every name and value back to GBK afterwards.
bool HasWideCharacterReference(std::string_view text) {
  for (size_t p = text.find("&#"); p != std::string_view::npos; p = text.find("&#", p + 2)) {
    size_t i = p + 2;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    unsigned long value = 0;
    for (; i < text.size() && value < 0x80; ++i) {
      char c = text[i];
      int digit = (c >= '0' && c <= '9')             ? c - '0'
                  : hex && (c >= 'a' && c <= 'f')    ? c - 'a' + 10
                  : hex && (c >= 'A' && c <= 'F')    ? c - 'A' + 10
                                                     : -1;
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (value >= 0x80) return true;
  }
  return false;
}

class TextReader {
 public:
  explicit TextReader(bool fromUtf8) : fromUtf8_(fromUtf8) {}
  QLString operator()(const char* text, const char* error) const {
    if (!fromUtf8_) return QLString(text);
    std::string gbk;
    if (!ConvertCodePage(text, CodePage::Utf8, CodePage::Gbk, gbk)) throw TException(error);
    return QLString(std::move(gbk));
  }
  bool Converting() const { return fromUtf8_; }

 private:
  bool fromUtf8_;
};

}  // namespace

QLString QLIniPlus::ToXml() const {
  QLStringBuffer out;
  out.Append(kDeclaration).Append("<elXmlIniPlus>");
  for (const auto& [name, records] : *this) {
    CheckCarriable(name, 0, name);
    out.Append("<Section SectionName=\"");
    AppendAttributeValue(out, name);
    if (records.empty()) {
      out.Append("\"/>");
      continue;
    }
    out.Append("\">");
    size_t recordNumber = 0;
    for (const QLProperty& record : records) {
      ++recordNumber;
      if (record.empty()) {
        out.Append("<elXmlProperty/>");
        continue;
      }
      out.Append("<elXmlProperty>");
      for (const auto& [key, value] : record) {
        CheckCarriable(key, recordNumber, key);
        CheckCarriable(value, recordNumber, key);
        out.Append("<Attribute key=\"");
        AppendAttributeValue(out, key);
        out.Append("\" value=\"");
        AppendAttributeValue(out, value);
        out.Append("\"/>");
      }
      out.Append("</elXmlProperty>");
    }
    out.Append("</Section>");
  }
  out.Append("</elXmlIniPlus>");
  return out.Take();
}

// The bytes are handed to the parser as they are (no code-page conversion):
// GBK and Big5 second bytes never collide with XML markup characters, so the
// text inside comes back byte for byte. Elements of another name anywhere in
// the tree are a schema error; unknown attributes, comments and text between
// elements are ignored.
void QLIniPlus::FromXml(std::string_view text) {
  std::string utf8;
  bool wide = HasWideCharacterReference(text);
  if (wide) {
    if (!ConvertCodePage(text, CodePage::Gbk, CodePage::Utf8, utf8)) throw TException("XML schema error");
    text = utf8;
  }
  TextReader read(wide);

  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) throw TException("XML schema error");
  pugi::xml_node root = doc.document_element();
  if (!Is(root, "elXmlIniPlus")) throw TException("XML schema error");

  QLIniPlus result;
  for (pugi::xml_node section : root.children()) {
    if (section.type() != pugi::node_element) continue;
    if (!Is(section, "Section")) throw TException("XML schema error");
    pugi::xml_attribute sectionName = section.attribute("SectionName");
    if (!sectionName) throw TException("Section name error");
    QLPropertyVector& records = result[read(sectionName.value(), "Section name error")];
    records.clear();
    for (pugi::xml_node property : section.children()) {
      if (property.type() != pugi::node_element) continue;
      if (!Is(property, "elXmlProperty")) throw TException("XML schema error");
      QLProperty& record = records.emplace_back();
      for (pugi::xml_node attribute : property.children()) {
        if (attribute.type() != pugi::node_element) continue;
        if (!Is(attribute, "Attribute")) throw TException("XML schema error");
        const char* key = nullptr;
        const char* value = nullptr;
        for (pugi::xml_attribute a = attribute.first_attribute(); a; a = a.next_attribute()) {
          const char* n = a.name();
          if (NameIs(n, "key"))
            key = a.value();
          else if (NameIs(n, "value"))
            value = a.value();
        }
        if (key == nullptr || value == nullptr) throw TException("attribute error");
        if (read.Converting()) {
          record.insert_or_assign(read(key, "attribute error"), read(value, "attribute error"));
          continue;
        }
        // Keys normally arrive in ascending order, so the end is the right
        // hint; a repeated key keeps the last value, as in the line form.
        const size_t keyLength = Length(key), valueLength = Length(value);
        size_t before = record.size();
        auto it = record.emplace_hint(record.end(), std::piecewise_construct, std::forward_as_tuple(key, keyLength),
                                      std::forward_as_tuple(value, valueLength));
        if (record.size() == before) it->second.assign(value, valueLength);
      }
    }
  }
  swap(result);
}
