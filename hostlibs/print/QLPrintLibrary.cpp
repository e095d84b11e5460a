// The reference print library, libQLPrint.so (contracts/QLPrintContract.h):
// vouchers drawn from the layout files of the installation, printed through
// Qt PrintSupport on the printer the operator chose, or written as PDF
// files where there is no printer or no screen.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "contracts/QLPrintContract.h"
#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/print/AdjustDialog.h"
#include "hostlibs/print/PrintLayout.h"
#include "hostlibs/print/VoucherPainter.h"

// Entries keep C linkage and default visibility, so the host can look them up by their plain names
// even when the rest of the library is built with hidden symbols.
#define PRINT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Size of the caller's error buffer: PutError copies at most 255 bytes and then writes the
// terminator itself, so a longer GBK reason is cut short.
constexpr size_t kErrorSize = 256;

// Settings from InitPrint, the chosen printer and the last PDF path. Every entry reaches them only
// inside Guarded, under Lock. Ready stays false until an InitPrint succeeds, and RequireReady
// turns that into a failure.
struct TPrintState {
  std::mutex Lock;
  bool Ready = false;
  std::filesystem::path LayoutDir, OutDir, AdjustFile;
  bool PdfOnly = false;
  // Empty until Setup or Print's dialog is accepted; while empty, QPrinter keeps its default
  // printer.
  QString PrinterName;  // chosen with Setup
  // Set only after a PDF is written, and reported as LASTFILE by GetPrinterStatus.
  std::string LastFile;
};

TPrintState& State() {
  // Built on first use and never deleted, so no destructor runs on it at process exit.
  static TPrintState* state = new TPrintState;
  return *state;
}

// A failure, its reason in UTF-8; the entries hand it out in GBK.
struct TPrintError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A null `err` is allowed and skipped. strncpy writes no terminator when the text fills the limit,
// so the last byte is set explicitly.
void PutError(char* err, const std::string& utf8) {
  if (err == nullptr) return;
  const std::string gbk = Utf8ToGbk(utf8);
  std::strncpy(err, gbk.c_str(), kErrorSize - 1);
  err[kErrorSize - 1] = '\0';
}

// Runs `fn` under the state lock and turns any std::exception into false, with its reason in
// `err`. Each exported entry goes through here, so entries run one at a time and their failures
// reach the host as false rather than as exceptions.
template <typename Fn>
bool Guarded(char* err, Fn&& fn) {
  try {
    std::lock_guard<std::mutex> lock(State().Lock);
    fn();
    return true;
  } catch (const std::exception& e) {
    PutError(err, e.what());
    return false;
  }
}

// A null pointer from the host reads as an empty string, so later code treats null and "" alike.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// Qt needs an application object to draw text. A host without one (the
// scripted driver) gets a screenless one, made once.
void EnsureGuiApplication() {
  // Qt allows one application object, so a host's own object is reused. A bare QCoreApplication
  // cannot draw text, so it fails here.
  if (QCoreApplication::instance() != nullptr) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
      throw TPrintError("the host's Qt application cannot draw");
    return;
  }
  // Static, because QGuiApplication keeps references to argc and argv for its whole life;
  // "-platform offscreen" lets it draw without a display.
  static int argc = 3;
  static char name[] = "QLPrint", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

// True when the operator is at a screen the library may show dialogs on.
bool Interactive() {
  // Dialogs need a widget application on a real platform. The screenless QGuiApplication made
  // above fails the QApplication cast, so a scripted host always gets PDF files. OUTPUT=PDF forces
  // false as well.
  return !State().PdfOnly && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QGuiApplication::platformName() != QLatin1String("offscreen") &&
         QGuiApplication::platformName() != QLatin1String("minimal");
}

void RequireReady() {
  if (!State().Ready) throw TPrintError("the print library is not initialised");
}

// Print data arrives in GBK; it is turned into UTF-8 before parsing, because layouts and the
// painter work in UTF-8.
QLProperty DataRecord(const char* data) {
  QLProperty record;
  record.FromString(GbkToUtf8(Text(data)));
  return record;
}

struct TVoucher {
  TLayoutFile File;
  TLayout Layout;
  QLProperty Data;
};

// The section file is read again on every call, so changes saved by SetCustomFields or
// AdjustNestingPos apply to the next voucher. PRNTYP picks the layout; a blank PRNTYP gives the
// first one, by Find's rule.
TVoucher Prepare(const char* data, const char* section) {
  RequireReady();
  EnsureGuiApplication();
  TVoucher v{TLayoutFile::Load(State().LayoutDir, Text(section)), {}, DataRecord(data)};
  const QLString key = v.Data.GetValue("PRNTYP").Trim();
  TLayout* layout = v.File.Find(key);
  if (layout == nullptr) throw TPrintError("no layout " + std::string(key) + " in " + Text(section));
  // Copied out, so v.Layout does not point into v.File's vector.
  v.Layout = *layout;
  return v;
}

// The file name of a voucher: section, business number (letters and digits
// only) and the time to the millisecond.
std::string OutputFile(const std::string& section, const QLProperty& data, const char* suffix) {
  // Only ASCII letters and digits survive: BUSNBR " AB-12/3 " gives "AB123", and GBK bytes are
  // dropped.
  std::string business;
  for (char c : std::string(data.GetValue("BUSNBR").Trim()))
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) business += c;
  if (business.empty()) business = "SAMPLE";
  const std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString();
  std::error_code error;
  // The error_code overload keeps a failed folder creation from throwing here; the write that
  // follows then fails and reports its own reason.
  std::filesystem::create_directories(State().OutDir, error);
  return (State().OutDir / (section + "_" + business + "_" + stamp + suffix + ".pdf")).string();
}

void WritePdf(const TVoucher& v, const char* suffix) {
  const std::string path = OutputFile(v.File.Section(), v.Data, suffix);
  std::string error;
  if (!WriteVoucherPdf(QString::fromStdString(path), v.Layout, v.Data, error)) throw TPrintError(error);
  State().LastFile = path;
}

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// Falls back to a PDF file when no dialog can be shown or no printer is installed. Print (ask
// true) shows the dialog each time and remembers the accepted printer; a cancel is a failure.
// NestingPrint prints silently on the remembered or default printer.
void ToPrinter(const TVoucher& v, bool ask) {
  if (!Interactive() || !PrinterInstalled()) {
    WritePdf(v, "");
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  if (!State().PrinterName.isEmpty()) printer.setPrinterName(State().PrinterName);
  if (ask) {
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) throw TPrintError("printing cancelled");
    State().PrinterName = printer.printerName();
  }
  std::string error;
  if (!PrintVoucher(printer, v.Layout, v.Data, error)) throw TPrintError(error);
}

// Any result other than Done becomes a failure, with HandOutFailure's text as the reason.
void HandOut(const std::string& gbk, char** block, int* length) {
  const THandOutResult result = HandOutBlock(gbk, block, length);
  if (result != THandOutResult::Done) throw TPrintError(HandOutFailure(result));
}

// Records are packed as one INI section named after the layout file's section, then turned into
// GBK for the host.
std::string SectionText(const std::string& section, const QLPropertyVector& records) {
  QLIniPlus packet;
  packet.SetSection(section, records);
  return Utf8ToGbk(packet.ToString());
}

}  // namespace

// `settings` is one GBK record. Every check runs before the first assignment, so a failing call
// leaves earlier settings as they were. OUTDIR need not exist yet, because OutputFile creates it;
// OUTPUT is compared in capitals, so "pdf" also counts.
PRINT_EXPORT bool QL_STDCALL InitPrint(const char* settings, char* err) {
  return Guarded(err, [&] {
    QLProperty s;
    s.FromString(GbkToUtf8(Text(settings)));
    const std::string layouts = s.GetValue("LAYOUTDIR").Trim();
    const std::string out = s.GetValue("OUTDIR").Trim();
    if (layouts.empty() || out.empty()) throw TPrintError("LAYOUTDIR and OUTDIR are required");
    std::error_code error;
    // With the error_code overload, an unreadable path counts as "not a folder" instead of
    // throwing.
    if (!std::filesystem::is_directory(layouts, error)) throw TPrintError("no layout folder " + layouts);
    TPrintState& state = State();
    state.LayoutDir = layouts;
    state.OutDir = out;
    state.AdjustFile = std::string(s.GetValue("ADJUSTFILE").Trim());
    state.PdfOnly = s.GetValue("OUTPUT").Trim().UpperCase() == "PDF";
    state.Ready = true;
  });
}

PRINT_EXPORT bool QL_STDCALL NestingPrint(const char* data, const char* section, char* err) {
  return Guarded(err, [&] { ToPrinter(Prepare(data, section), false); });
}

PRINT_EXPORT bool QL_STDCALL Print(const char* data, const char* section, char* err) {
  return Guarded(err, [&] { ToPrinter(Prepare(data, section), true); });
}

// Without a screen it writes "<name>_preview.pdf". With a screen but no printer, the preview
// dialog's printer writes to a PDF under OutDir. `v` is captured by reference, which holds because
// exec blocks until the dialog closes; paintRequested may fire several times and repaints each
// time.
PRINT_EXPORT bool QL_STDCALL Preview(const char* data, const char* section, char* err) {
  return Guarded(err, [&] {
    const TVoucher v = Prepare(data, section);
    if (!Interactive()) {
      WritePdf(v, "_preview");
      return;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!State().PrinterName.isEmpty()) printer.setPrinterName(State().PrinterName);
    if (!PrinterInstalled()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(OutputFile(v.File.Section(), v.Data, "")));
    }
    QPrintPreviewDialog dialog(&printer);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&v](QPrinter* target) {
      std::string ignored;
      PrintVoucher(*target, v.Layout, v.Data, ignored);
    });
    dialog.exec();
    if (printer.outputFormat() == QPrinter::PdfFormat) State().LastFile = printer.outputFileName().toStdString();
  });
}

// Succeeds without doing anything when no dialog is possible. A cancelled dialog keeps the earlier
// choice and still returns true, unlike Print.
PRINT_EXPORT bool QL_STDCALL Setup(char* err) {
  return Guarded(err, [&] {
    RequireReady();
    EnsureGuiApplication();
    if (!Interactive() || !PrinterInstalled()) return;  // the output stays a PDF file
    QPrinter printer(QPrinter::HighResolution);
    if (!State().PrinterName.isEmpty()) printer.setPrinterName(State().PrinterName);
    QPrintDialog dialog(&printer);
    if (dialog.exec() == QDialog::Accepted) State().PrinterName = printer.printerName();
  });
}

// The file is loaded before any Qt object is made, so a bad section fails first. The dialog's
// changes are saved only when it is accepted. Without a screen, lines for this section come from
// ADJUSTFILE; ApplyAdjustments changes nothing on error, so nothing is saved then.
PRINT_EXPORT bool QL_STDCALL AdjustNestingPos(const char* section, char* err) {
  return Guarded(err, [&] {
    RequireReady();
    TLayoutFile file = TLayoutFile::Load(State().LayoutDir, Text(section));
    EnsureGuiApplication();
    if (Interactive()) {
      if (RunAdjustDialog(file, QApplication::activeWindow())) file.Save();
      return;
    }
    // Without a screen the operator's positions come from a file.
    if (State().AdjustFile.empty()) throw TPrintError("no screen and no adjustment file");
    std::ifstream in(State().AdjustFile, std::ios::binary);
    if (!in) throw TPrintError("cannot read the adjustments " + State().AdjustFile.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!ApplyAdjustments(file, text, error)) throw TPrintError(error);
    file.Save();
  });
}

// One record per layout, holding its key as SECTION and its description as DESCRIPT.
PRINT_EXPORT bool QL_STDCALL GetAllSubReps(const char* section, char** block, int* blockLength, char* err) {
  return Guarded(err, [&] {
    RequireReady();
    const TLayoutFile file = TLayoutFile::Load(State().LayoutDir, Text(section));
    QLPropertyVector records;
    for (const TLayout& l : file.Layouts()) {
      QLProperty r;
      r["SECTION"] = l.Key;
      r["DESCRIPT"] = l.Descript;
      records.push_back(std::move(r));
    }
    HandOut(SectionText(file.Section(), records), block, blockLength);
  });
}

PRINT_EXPORT bool QL_STDCALL GetCustomFields(const char* section, const char* layout, char** block, int* blockLength,
                                             char* err) {
  return Guarded(err, [&] {
    RequireReady();
    TLayoutFile file = TLayoutFile::Load(State().LayoutDir, Text(section));
    // An empty layout name gives the first layout, by Find's rule.
    const TLayout* l = file.Find(Text(layout));
    if (l == nullptr) throw TPrintError("no layout " + Text(layout) + " in " + Text(section));
    QLPropertyVector records;
    for (const TLayoutField& f : l->Fields) records.push_back(TLayoutFile::FieldRecord(f));
    HandOut(SectionText(file.Section(), records), block, blockLength);
  });
}

PRINT_EXPORT bool QL_STDCALL SetCustomFields(const char* section, const char* layout, const char* fields, char* err) {
  return Guarded(err, [&] {
    RequireReady();
    TLayoutFile file = TLayoutFile::Load(State().LayoutDir, Text(section));
    TLayout* l = file.Find(Text(layout));
    // An empty layout name is refused here although Find would accept it, so a call without a name
    // cannot replace the first layout's fields.
    if (l == nullptr || Text(layout).empty()) throw TPrintError("no layout " + Text(layout) + " in " + Text(section));
    QLIniPlus packet;
    packet.FromString(GbkToUtf8(Text(fields)));
    std::vector<TLayoutField> replaced;
    // Only records in the section named like the layout file are read, and they replace the whole
    // field list.
    for (const QLProperty& r : packet.GetSection(file.Section())) replaced.push_back(TLayoutFile::FieldFromRecord(r));
    l->Fields = std::move(replaced);
    file.Save();  // checks every field before anything is written
  });
}

PRINT_EXPORT bool QL_STDCALL GetPrinterStatus(char** block, int* blockLength, char* err) {
  return Guarded(err, [&] {
    // Same test as ToPrinter uses. Before any Qt application exists, Interactive is false, so
    // OUTPUT reads PDF; InitPrint is not required, and OUTDIR is then empty.
    const bool printer = Interactive() && PrinterInstalled();
    QLProperty r;
    r["OUTPUT"] = printer ? "PRINTER" : "PDF";
    r["PRINTER"] = State().PrinterName.toStdString();
    r["OUTDIR"] = State().OutDir.string();
    r["LASTFILE"] = State().LastFile;
    HandOut(Utf8ToGbk(r.ToString()), block, blockLength);
  });
}

// std::free ignores a null block.
PRINT_EXPORT void QL_STDCALL FreePrtBuffer(char* block) { std::free(block); }
