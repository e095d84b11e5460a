// PublicMethod: the detail texts of one business (query and approval views).
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "format/AmountFormat.h"

namespace {

// The separator line written between groups, and by setDetailInf between existing lines and the
// payment detail.
constexpr const char* kGroupLine = " = ";

// Writes "label=value" lines for the non-empty fields of one record; a group
// boundary becomes a group line only between two groups that wrote lines.
class TDetailWriter {
 public:
  TDetailWriter(const QLProperty& record, TSysParamSource& params, QLStringVector& lines)
      : record_(record), params_(params), lines_(lines) {}

  // A separator is pending only if lines already exist, so none appears at the top. Repeated Group
  // calls, or a group that writes nothing, add only one separator before the next written line.
  void Group() { groupPending_ = !lines_.empty(); }

  void Line(const char* label, const QLString& value) {
    // A blank value writes nothing and leaves a pending separator in place for the next written
    // line. A non-blank value is written untrimmed.
    if (value.Trim().empty()) return;
    if (groupPending_) lines_.push_back(kGroupLine);
    groupPending_ = false;
    // The label is a message code that is turned into text here.
    lines_.push_back(GetMessageText(label) + "=" + value);
  }

  QLString Value(const char* key) const { return record_.GetValue(key); }

  void Field(const char* key, const char* label) { Line(label, Value(key)); }

  // A code shown by its name in a parameter group; an unknown code as it is.
  void Param(const char* key, const char* label, const char* group) {
    const QLString code = Value(key);
    if (code.Trim().empty()) return;
    // Looks up the untrimmed code in the named group and shows the code itself when no name is
    // found.
    const QLString name = params_.SysParamValue(group, code);
    Line(label, name.empty() ? code : name);
  }

  void Amount(const char* key, const char* label) {
    const QLString amount = Value(key);
    if (amount.Trim().empty()) return;  // no amount is no line, not "0.00"
    // The trimmed amount is formatted, and the raw text is shown when the formatter returns an
    // empty text.
    const QLString shown = CurrencyToStrF(amount.Trim());
    Line(label, shown.empty() ? amount : shown);
  }

  void Currency(const char* key, const char* label) { Named(key, label, &TSysParamSource::CurrencyName); }
  void Province(const char* key, const char* label) { Named(key, label, &TSysParamSource::ProvinceName); }
  void City(const char* key, const char* label) { Named(key, label, &TSysParamSource::CityName); }

  // A yes/no field: the words of "APPBO11" when set, no line otherwise.
  void Flag(const char* key, const char* label) {
    const QLString flag = Value(key).Trim().UpperCase();
    // "Y" or "1" (after trimming and uppercasing) writes the line; "N", "0" or a blank writes
    // nothing.
    if (flag == "Y" || flag == "1") Line(label, GetMessageText("APPBO11"));
  }

  TSysParamSource& Params() { return params_; }

 private:
  // The member-function pointer lets Currency, Province and City share one blank check and the
  // raw-code fallback.
  void Named(const char* key, const char* label, QLString (TSysParamSource::*lookup)(const QLString&)) {
    const QLString code = Value(key);
    if (code.Trim().empty()) return;
    const QLString name = (params_.*lookup)(code);
    Line(label, name.empty() ? code : name);
  }

  // All three members are references, so the writer must not outlive the record, the parameter
  // source or the lines it was built with.
  const QLProperty& record_;
  TSysParamSource& params_;
  QLStringVector& lines_;
  bool groupPending_ = false;
};

// Which payer and payee blocks a payment shows, by its business type.
enum class TPayKind { Standard, InnerAccount, InternalTransfer, Agent };

TPayKind PayKindOf(const QLString& businessType) {
  // The code is trimmed first, so " 205" counts as Agent. Only 204, 400 and the six agent codes
  // leave Standard.
  const QLString type = businessType.Trim();
  if (type == "204") return TPayKind::InternalTransfer;
  if (type == "400") return TPayKind::InnerAccount;
  for (const char* agent : {"201", "203", "205", "220", "221", "222"})
    if (type == agent) return TPayKind::Agent;
  return TPayKind::Standard;
}

}  // namespace

QLStringVector PublicMethod::getPayDetail(const QLProperty& record) {
  QLStringVector lines;
  TDetailWriter w(record, Params(), lines);
  const TPayKind kind = PayKindOf(record.GetValue("OPRTYP"));

  w.Param("OPRTYP", "APQBS29", "APOPRTY3");
  w.Field("ARLDAT", "APQBS37");
  w.Field("BUSNBR", "APQBS11");
  w.Field("REFNBR", "APQBS12");
  w.Field("EXTTX2", "APQBT01");
  w.Field("C_BUSTYP", "APPBO37");
  w.Field("EXPFD1", "APPBO38");
  w.Field("C_EXPFD2", "APPBO39");
  w.Field("C_EXPFD3", "APPBO40");

  w.Group();
  switch (kind) {
    case TPayKind::InternalTransfer:
      w.Field("CLTACC", "APQBS69");
      w.Field("CLACNM", "APQBS70");
      break;
    case TPayKind::Agent:
      w.Field("CLTACC", "APQBS71");
      w.Field("CLACNM", "APQBS72");
      w.Field("EXTTX1", "APPBO16");
      w.City("REVCIT", "APAGN31");
      break;
    case TPayKind::Standard:
    case TPayKind::InnerAccount: {
      // Inner-account and standard payments share this block; only the CLTIAC label differs.
      w.Field("CLTIAC", kind == TPayKind::InnerAccount ? "APPMF01" : "APQBS13");
      w.Field("CLACNM", "APQBS14");
      w.Field("BNKIAC", "APQBS15");
      w.Field("BNACNM", "APQBS16");
      w.Field("BNKCOD", "APQBS17");
      const QLString item = w.Value("ITMNBR");
      const QLString itemName = w.Value("ITMNAM");
      // Shows "item - name", or the bare item when the name is empty. A name without an item
      // writes nothing.
      if (!item.Trim().empty()) w.Line("APQBS86", itemName.empty() ? item : QLString(item + " - " + itemName));
      w.Field("CLTOAC", "APQBS90");
      w.Field("CLOCNM", "APQBS91");
      break;
    }
  }

  w.Group();
  // Internal transfers label the payee block differently, read the province through APCHOTYP, and
  // add BRDNBR and EXTTX1. Agent payments already wrote EXTTX1 and the city in the payer block,
  // which is why the city is skipped at the else branch for them.
  if (kind == TPayKind::InternalTransfer) {
    w.Field("REVACC", "APQBS71");
    w.Field("REVNAM", "APQBS72");
    w.Field("OPNBNK", "APQBS99");
    w.Param("REVPRV", "APAGN32", "APCHOTYP");
    w.City("REVCIT", "APAGN30");
    w.Field("BRDNBR", "APUNI01");
    w.Field("EXTTX1", "APPBO16");
  } else {
    w.Field("REVACC", "APQBS22");
    w.Field("REVBNK", "APQBS23");
    w.Field("REVNAM", "APQBS21");
    w.Field("REVADR", "APQBS77");
    w.Field("BNKADR", "APQBS78");
    w.Param("BNKTYP", "APQBS24", "APBNKTYP");
    w.Field("REVARE", "APQBT10");
    w.Province("REVPRV", "APQBS25");
    if (kind != TPayKind::Agent) w.City("REVCIT", "APQBS26");
    w.Field("REVMOB", "APQBS27");
    w.Field("REVEML", "APQBS28");
  }

  w.Group();
  w.Field("AGTBNK", "APQBS81");
  w.Field("AGTADR", "APQBS82");
  w.Field("AGTACC", "APQBS83");
  w.Param("FEETAK", "APQBS84", "APFEETAK");

  w.Group();
  w.Amount("TRSAMT", "APQBS19");
  w.Currency("CCYNBR", "NC2PC21");
  w.Currency("ACCCCY", "APPUB33");
  w.Field("RATE", "APPUB34");
  w.Amount("ACCMONEY", "APPUB35");
  w.Field("TRSUSE", "APQBS20");

  w.Group();
  w.Param("OPTSTU", "APQBS36", "APOPTSTU");
  w.Param("PAYTYP", "APQBS31", "APPAYTYP");
  w.Param("OPRMOD", "APQBS32", "APOPRMOD");
  w.Param("PAYSON", "APQBS33", "APPAYSON");
  w.Param("CTYFLG", "APQBS00", "APCTYFLG");
  w.Field("BNKPRM", "APQBS35");

  w.Group();
  w.Field("REQDAT", "APQBS10");
  w.Field("USRNAM", "APQBS61");
  w.Field("AUTNAM", "APQBS89");
  w.Field("CHKNAM", "APQBS62");
  w.Field("ERRCOD", "APQBS43");
  w.Field("ACCDAT", "APQBS92");
  w.Field("AUTDAT", "APQBS93");
  w.Param("GENFLG", "APQBS87", "APGENFLG");
  w.Field("ERRMSG", "APQBS88");
  w.Param("IPUTYP", "APQBS94", "APIPUTYP");
  w.Field("PRTNU1", "APQBS95");
  w.Field("PRTNU2", "APQBS96");
  w.Field("PRTNU3", "APQBS97");
  w.Field("PRTNU4", "APQBS98");
  return lines;
}

QLStringVector PublicMethod::getRevDetail(const QLProperty& record) {
  QLStringVector lines;
  TDetailWriter w(record, Params(), lines);
  // Receipts into an inner account name their accounts differently.
  const QLString type = record.GetValue("OPRTYP").Trim();
  // Unlike PayKindOf, both 400 and 401 count as inner here.
  const bool inner = type == "400" || type == "401";

  w.Param("OPRTYP", "APQBS56", "APOPRTY3");
  w.Field("REVDAT", "APQBS39");
  w.Field("BUSNBR", "APQBS40");
  w.Field("REFNBR", "APQBS55");
  w.Field("CURNBR", "APQBS76");
  w.Field("ORGBNM", "APQBS79");
  w.Field("BRNBNM", "APQBS09");
  w.Field("OTHBNM", "APQBS80");
  w.Field("ARLDAT", "APQBS57");
  w.Param("PAYTYP", "APQBS54", "APPAYTYP");

  w.Group();
  w.Field("BNKIAC", inner ? "APQBS63" : "APQBS41");
  w.Field("BNACNM", inner ? "APQBS64" : "APQBS42");
  w.Field("BNKCOD", "APQBS45");
  w.Field("CLTIAC", inner ? "APQBS13" : "APQBS47");
  w.Field("CLACNM", inner ? "APQBS14" : "APQBS48");
  w.Field("PAYACC", inner ? "APQBS90" : "APQBS52");
  w.Field("PAYNAM", "APQBS51");
  w.Field("PAYBNK", "APQBS53");

  w.Group();
  w.Amount("TRSAMT", "APQBS49");
  w.Currency("CCYNBR", "NC2PC21");
  w.Field("TRSUSE", "APQBS50");
  w.Field("EXTTX1", "APPBO16");
  w.Field("PRERED", "APPUB29");

  w.Group();
  w.Param("OPTSTU", "APQBS58", "APOPTSTU");
  w.Field("ERRCOD", "APQBS59");
  w.Field("TRSDAT", "APQBS38");
  w.Field("USRNAM", "APQBS61");
  w.Field("CHKNAM", "APQBS62");
  w.Param("GENFLG", "APQBS87", "APGENFLG");
  w.Field("ERRMSG", "APQBS88");
  w.Field("ACCDAT", "APQBS92");
  w.Field("AUTDAT", "APQBS93");
  w.Param("IPUTYP", "APQBS94", "APIPUTYP");
  return lines;
}

QLStringVector PublicMethod::getCacDetail(const QLProperty& record) {
  QLStringVector lines;
  TDetailWriter w(record, Params(), lines);
  w.Param("OPTTYP", "APSKB00", "APCACTYP");
  w.Field("BUSNBR", "APSKB01");
  w.Field("REFNBR", "APQBS55");
  w.Field("CACRSN", "APQBS73");
  w.Param("CACSTU", "APSKB02", "APCACSTU");
  w.Field("RMTTIM", "APSKB03");
  w.Field("RMTNAM", "APSKB04");
  w.Field("CHKNAM", "APSKB05");
  return lines;
}

QLStringVector PublicMethod::getDetail(const QLProperty& record) {
  QLStringVector lines;
  TDetailWriter w(record, Params(), lines);
  w.Field("USRNAM", "APPBO13");
  w.Field("C_PAYTYP", "APPBO14");
  w.Field("REFNBR", "APPBO15");
  w.Field("PLNNBR", "APPBO17");
  w.Field("ITMNBR", "APPBO18");
  w.Field("FATPAC", "APPBO97");
  w.Field("CLTACC", "APPBO19");
  w.Field("INTDAT", "APPBO54");
  w.Field("EPTDAT", "APPBO99");
  w.Field("EPTTIM", "APPBO98");
  w.Amount("TRSAMT", "APPBO20");
  w.Field("TRSUSE", "APPBO21");
  w.Field("CLTNBR", "APPBO22");
  w.Field("C_BUSTYP", "APPBO37");
  w.Field("EXPFD1", "APPBO38");
  w.Field("C_EXPFD2", "APPBO39");
  w.Field("C_EXPFD3", "APPBO40");

  w.Group();
  w.Field("REVNAM", "APPBO23");
  w.Field("REVACC", "APPBO24");
  w.Field("REVBNK", "APPBO25");
  w.Field("C_BNKTYP", "APPBO26");
  // The payee's place: province and city names.
  QLString place = w.Params().ProvinceName(w.Value("REVPRV"));
  if (place.empty()) place = w.Value("REVPRV");
  QLString city = w.Params().CityName(w.Value("REVCIT"));
  if (city.empty()) city = w.Value("REVCIT");
  if (!city.Trim().empty()) place = place.Trim().empty() ? city : place + " " + city;
  w.Line("APPBO27", place);
  w.Field("REVEML", "APPBO28");
  w.Field("REVMOB", "APPBO29");

  w.Group();
  w.Param("COPFLG", "APPBO51", "APCOPFLG");
  w.Field("C_OPRMOD", "APPBO30");
  w.Field("BNKPRM", "APPBO31");
  w.Field("BRDNBR", "APPBO32");
  // These flags write only a fixed "set" word, so an unset flag leaves no line.
  w.Flag("PAYSON", "APPBO33");
  w.Flag("CTYFLG", "APPBO34");
  w.Flag("GRDFLG", "APPBO49");
  w.Flag("ORNTTN", "APPBO50");

  w.Group();
  w.Field("EXTTX1", "APPBO16");
  w.Field("C_TRASTY", "APPBO45");
  w.Field("C_TRSCAT", "APPBP01");
  w.Field("C_REVTYP", "APPBP02");
  w.Field("C_CRSITF", "APPBP03");
  return lines;
}

void PublicMethod::setDetailInf(QLStringVector& lines, const QLProperty& record) {
  // Appends the payment detail after the existing lines, with a separator only when both sides are
  // non-empty; an empty payment detail leaves the lines as they are.
  const QLStringVector more = getPayDetail(record);
  if (more.empty()) return;
  if (!lines.empty()) lines.push_back(kGroupLine);
  lines.insert(lines.end(), more.begin(), more.end());
}
