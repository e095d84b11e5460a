/*
 * Exercises the XML form of QLIniPlus. ToXml writes a fixed declaration, then sections in name
 * order with one elXmlProperty per record; an empty section is written as a self-closed element.
 * FromXml accepts looser layouts, rebuilds GBK bytes from numeric references and reports
 * structural faults as TException messages. XmlError runs one read and returns that message, or an
 * empty string when nothing is thrown. Every reading of a packet must agree with the line form.
 */
#include <gtest/gtest.h>

#include "core/QLIniPlus.h"
#include "core/TException.h"

namespace {

std::string XmlError(const std::string& text) {
  QLIniPlus p;
  try {
    p.FromXml(text);
  } catch (const TException& e) {
    return e.Message;
  }
  return "";
}

// The declaration that every ToXml output starts with, which the expected strings build on.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

}  // namespace

TEST(QLIniPlusXml, WritesByteExactMarkup) {
  QLIniPlus p;
  p.SetValue("B", "K", "1");
  p.SetValue("B", "A", "x", 1);
  p.SetSection("E", QLPropertyVector());
  p.SetValue("a", "Z", "");
  // Record 1 only holds A, so it gets its own elXmlProperty after record 0's K. Section E, having
  // no records, is self-closed.
  EXPECT_EQ(p.ToXml(), std::string(kDecl) +
                           "<elXmlIniPlus>"
                           "<Section SectionName=\"B\">"
                           "<elXmlProperty><Attribute key=\"K\" value=\"1\"/></elXmlProperty>"
                           "<elXmlProperty><Attribute key=\"A\" value=\"x\"/></elXmlProperty>"
                           "</Section>"
                           "<Section SectionName=\"E\"/>"
                           "<Section SectionName=\"a\">"
                           "<elXmlProperty><Attribute key=\"Z\" value=\"\"/></elXmlProperty>"
                           "</Section>"
                           "</elXmlIniPlus>");
  EXPECT_EQ(QLIniPlus().ToXml(), std::string(kDecl) + "<elXmlIniPlus></elXmlIniPlus>");
}

TEST(QLIniPlusXml, KeepsGbkBytesAndQuotesMarkupCharacters) {
  QLIniPlus p;
  p.SetValue("中文段", "名称", "值<&>\"'");
  std::string xml = p.ToXml();
  EXPECT_NE(xml.find("SectionName=\"中文段\""), std::string::npos);
  // Only <, &, > and the double quote are escaped. The apostrophe stays raw because attributes are
  // delimited by double quotes.
  EXPECT_NE(xml.find("key=\"名称\" value=\"值&lt;&amp;&gt;&quot;'\""), std::string::npos);
  QLIniPlus back;
  back.FromXml(xml);
  EXPECT_EQ(back.GetValue("中文段", "名称"), "值<&>\"'");
  // Writing the re-read packet gives the same bytes, so escaping is stable across a round trip.
  EXPECT_EQ(back.ToXml(), xml);
}

TEST(QLIniPlusXml, RoundTripsLineBreaksAndControlBytes) {
  struct Case {
    const char* name;
    std::string value;
  } cases[] = {
      {"CR LF", "a\r\nb"}, {"lone LF", "a\nb"}, {"lone CR", "a\rb"},   {"tab", "a\tb"},
      {"leading and trailing blanks", "  x  "}, {"separator", "a ;b"}, {"control byte", "a\x01z"},
      {"only line breaks", "\r\n\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus p;
    p.SetValue("S", "V", c.value);
    QLIniPlus back;
    // Line breaks, tabs and control bytes must come back exactly. A raw line break in an attribute
    // would be read as a blank under XML attribute normalisation, as the foreign-layout case
    // shows.
    back.FromXml(p.ToXml());
    EXPECT_EQ(back.GetValue("S", "V"), c.value);
  }
}

TEST(QLIniPlusXml, RefusesNulBytesNamingRecordAndKey) {
  QLIniPlus p;
  p.SetValue("S", "A", "ok");
  // Index 1 makes a second record. The message gives the record as 2, counting from one, followed
  // by the key. A NUL byte cannot be carried in XML at all.
  p.SetValue("S", "KEY", std::string("a\0b", 3), 1);
  try {
    p.ToXml();
    FAIL() << "no exception";
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "BLXPP10  ;2 ;KEY");
  }
}

TEST(QLIniPlusXml, ReadsForeignLayoutVariants) {
  // Whitespace between elements, reordered keys, extra attributes, comments,
  // raw line breaks in attributes (normalised to blanks as XML requires).
  std::string text = std::string(kDecl) +
                     "\n<elXmlIniPlus>\n  <!-- reply -->\n"
                     "  <Section SectionName=\"S\" extra=\"1\">\n"
                     "    <elXmlProperty>\n"
                     "      <Attribute key=\"Z\" value=\"z\"/>\n"
                     "      <Attribute value=\"a\" key=\"A\" note=\"x\"/>\n"
                     "      <Attribute key=\"A\" value=\"again\"/>\n"
                     "      <Attribute key=\"N\" value=\"x\ny\"/>\n"
                     "    </elXmlProperty>\n"
                     "    <elXmlProperty/>\n"
                     "  </Section>\n"
                     "  <Section SectionName=\"E\"></Section>\n"
                     "</elXmlIniPlus>\n";
  QLIniPlus p;
  p.FromXml(text);
  // The empty <elXmlProperty/> still counts as a record, which is why there are two.
  EXPECT_EQ(p.GetRecordCount("S"), 2);
  EXPECT_EQ(p.GetRecordCount("E"), 0);
  // When a key is repeated in one record, the later attribute wins. Attributes other than key and
  // value, attribute order and comments are ignored.
  EXPECT_EQ(p.GetValue("S", "A"), "again");
  EXPECT_EQ(p.GetValue("S", "Z"), "z");
  // The raw LF inside the attribute was normalised to a blank by the XML reader.
  EXPECT_EQ(p.GetValue("S", "N"), "x y");
  QLProperty first;
  ASSERT_TRUE(p.GetRecord("S", 0, first));
  // The first key is A, not Z, because records keep byte order rather than document order.
  EXPECT_EQ(first.begin()->first, "A");
}

TEST(QLIniPlusXml, ReportsStructureErrors) {
  std::string d = kDecl;
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"not xml", "hello", "XML schema error"},
      {"empty", "", "XML schema error"},
      {"truncated", d + "<elXmlIniPlus><Section SectionName=\"S\">", "XML schema error"},
      {"wrong root", d + "<root/>", "XML schema error"},
      {"unknown section element", d + "<elXmlIniPlus><Part SectionName=\"S\"/></elXmlIniPlus>",
       "XML schema error"},
      {"unknown record element",
       d + "<elXmlIniPlus><Section SectionName=\"S\"><Row/></Section></elXmlIniPlus>", "XML schema error"},
      {"unknown field element",
       d + "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty><F/></elXmlProperty></Section></elXmlIniPlus>",
       "XML schema error"},
      {"section without name", d + "<elXmlIniPlus><Section/></elXmlIniPlus>", "Section name error"},
      {"attribute without value",
       d + "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty><Attribute key=\"K\"/>"
           "</elXmlProperty></Section></elXmlIniPlus>",
       "attribute error"},
      {"attribute without key",
       d + "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty><Attribute value=\"V\"/>"
           "</elXmlProperty></Section></elXmlIniPlus>",
       "attribute error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XmlError(c.text), c.error);
  }
}

TEST(QLIniPlusXml, FailedReadLeavesPacketUnchanged) {
  QLIniPlus p;
  p.SetValue("KEEP", "K", "V");
  // A read that fails on a nameless section must leave the existing contents untouched.
  EXPECT_THROW(p.FromXml(std::string(kDecl) + "<elXmlIniPlus><Section/></elXmlIniPlus>"), TException);
  EXPECT_EQ(p.GetValue("KEEP", "K"), "V");
}

TEST(QLIniPlusXml, LineAndXmlFormsCarryTheSameRecords) {
  QLIniPlus p;
  for (int i = 0; i < 3; ++i) {
    p.SetValue("APPAYSAVX", "TRSAMT", "100.0" + std::to_string(i), i);
    p.SetValue("APPAYSAVX", "REVNAM", "收款人" + std::to_string(i), i);
  }
  p.SetValue("SYCOMSRCX", "USECOD", "A");
  QLIniPlus fromXml, fromLine;
  fromXml.FromXml(p.ToXml());
  // Passes the packet through XML and then through the line form; both must preserve every record
  // and value.
  fromLine.FromString(fromXml.ToString());
  EXPECT_EQ(fromLine.ToXml(), p.ToXml());
  EXPECT_EQ(fromLine.ToString(), p.ToString());
}

TEST(QLIniPlusXml, NumericCharacterReferencesBecomeGbk) {
  // A writer may name characters by number instead of writing their bytes.
  std::string text = std::string(kDecl) +
                     "<elXmlIniPlus><Section SectionName=\"&#x6BB5;\"><elXmlProperty>"
                     "<Attribute key=\"&#21517;\" value=\"&#20013;&#25991; a&#13;&#10;b 已\"/>"
                     "</elXmlProperty></Section></elXmlIniPlus>";
  QLIniPlus p;
  p.FromXml(text);
  // Hex and decimal references are both accepted, and &#13;&#10; yields CR LF in the value.
  EXPECT_EQ(p.GetValue("段", "名"), "中文 a\r\nb 已");
}

TEST(QLIniPlusXml, NumericReferenceWithoutGbkEquivalentIsAnError) {
  // U+1F600 has no GBK equivalent.
  std::string text = std::string(kDecl) +
                     "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty>"
                     "<Attribute key=\"K\" value=\"&#128512;\"/></elXmlProperty></Section></elXmlIniPlus>";
  // An unmappable reference is reported as an attribute error, not as a schema error.
  EXPECT_EQ(XmlError(text), "attribute error");
}
