// The shape check that runs before a body is parsed.
#include <gtest/gtest.h>

#include "server/PacketLimits.h"

namespace {

// The limits are set tiny so that each case crosses one of them with a few elements: two sections,
// three records over the whole packet, two fields in each record.
TEST(PacketShape, CountsOnlyElementsOfThePacketForm) {
  kvt::PacketLimits limits;
  limits.maxSections = 2;
  limits.maxRecords = 3;
  limits.maxFieldsPerRecord = 2;
  // Only the empty packet carries the XML declaration, which shows the check lets a declaration
  // through, while the document type case shows it refuses a doctype.
  const std::string decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  struct Case {
    const char* name;
    std::string xml;
    bool ok;
  } cases[] = {
      {"empty packet", decl + "<elXmlIniPlus/>", true},
      {"full depth", "<elXmlIniPlus><Section SectionName=\"S\"><elXmlProperty><Attribute key=\"K\" value=\"V\"/>"
                     "</elXmlProperty></Section></elXmlIniPlus>", true},
      {"fifth level", "<elXmlIniPlus><Section><elXmlProperty><Attribute><x/></Attribute></elXmlProperty></Section>"
                      "</elXmlIniPlus>", false},
      {"markup inside an attribute value does not nest",
       "<elXmlIniPlus><Section SectionName=\"<a><b><c><d>\"><elXmlProperty><Attribute key='>' value=\"<e>\"/>"
       "</elXmlProperty></Section></elXmlIniPlus>", true},
      {"comments and character data do not nest",
       "<elXmlIniPlus><!-- <a><b><c><d><e> --><Section><![CDATA[<a><b><c>]]></Section></elXmlIniPlus>", true},
      {"too many sections", "<elXmlIniPlus><Section/><Section/><Section/></elXmlIniPlus>", false},
      {"records counted over all sections",
       "<elXmlIniPlus><Section><elXmlProperty/><elXmlProperty/></Section><Section><elXmlProperty/><elXmlProperty/>"
       "</Section></elXmlIniPlus>", false},
      {"fields counted per record",
       "<elXmlIniPlus><Section><elXmlProperty><Attribute/><Attribute/></elXmlProperty><elXmlProperty><Attribute/>"
       "<Attribute/></elXmlProperty></Section></elXmlIniPlus>", true},
      {"three fields in one record",
       "<elXmlIniPlus><Section><elXmlProperty><Attribute/><Attribute/><Attribute/></elXmlProperty></Section>"
       "</elXmlIniPlus>", false},
      {"document type", "<!DOCTYPE elXmlIniPlus><elXmlIniPlus/>", false},
      {"truncated text is left to the parser", "<elXmlIniPlus><Section SectionName=\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CheckPacketShape returns an empty string when the shape passes and a reason otherwise; it is
    // called a second time only for the failure message, which gtest evaluates only when the
    // expectation fails.
    EXPECT_EQ(kvt::CheckPacketShape(c.xml, limits).empty(), c.ok) << kvt::CheckPacketShape(c.xml, limits);
  }
}

}  // namespace
