#pragma once

#include "contracts/QLPrintContract.h"
#include "core/QLPropertyVector.h"

// The print wrapper: the print library ("Application.QLPrint",
// contracts/QLPrintContract.h) with its entries resolved by name once, in
// the constructor. A handle without every entry raises TException("BLPRT01")
// and no wrapper is made. Each call that the library answers with false
// raises TException carrying the library's own error text.
class TQLPrint {
 public:
  explicit TQLPrint(void* handle);
  TQLPrint(const TQLPrint&) = delete;
  TQLPrint& operator=(const TQLPrint&) = delete;

  // Readies the library with the settings record (LAYOUTDIR, OUTDIR ...).
  void InitPrint(const QLProperty& settings) const;
  // One voucher: `data` (PRNTYP naming the layout) on the form of `section`.
  void NestingPrint(const QLProperty& data, const QLString& section) const;
  void Print(const QLProperty& data, const QLString& section) const;
  void Preview(const QLProperty& data, const QLString& section) const;
  void Setup() const;
  void AdjustNestingPos(const QLString& section) const;
  // The layouts of a section: records with SECTION (the key) and DESCRIPT.
  QLPropertyVector GetAllSubReps(const QLString& section) const;
  QLPropertyVector GetCustomFields(const QLString& section, const QLString& layout) const;
  void SetCustomFields(const QLString& section, const QLString& layout, const QLPropertyVector& fields) const;
  // OUTPUT, PRINTER, OUTDIR, LASTFILE.
  QLProperty GetPrinterStatus() const;

 private:
  QLString TakeBlock(char* block, int length) const;

  QLPrtInitPrint initPrint_;
  QLPrtPrint print_;
  QLPrtPreview preview_;
  QLPrtSetup setup_;
  QLPrtNestingPrint nestingPrint_;
  QLPrtAdjustNestingPos adjustNestingPos_;
  QLPrtGetAllSubReps getAllSubReps_;
  QLPrtGetCustomFields getCustomFields_;
  QLPrtSetCustomFields setCustomFields_;
  QLPrtGetPrinterStatus getPrinterStatus_;
  QLPrtFreePrtBuffer freePrtBuffer_;
};

// The print library's texts and the printing files are GBK: in the
// operator's code page (traditional Chinese in Big5 for code page 950), and
// back. A text without a Big5 form stays as it was.
QLString GbkForOperator(const QLString& gbk);
QLString GbkFromOperator(const QLString& text);

// The module's print wrapper, made on first use from the library the host
// registered (asked to load it when it has not) and readied with the
// installation's layout folder ("Print" under "LocalFile.RootDir") and the
// temporary folder ("LocalFile.TempDir") for PDF output; without a screen
// adjusted positions are read from "Print/ADJUST.TXT". Raises "BLPRT01"
// when the library is missing or lacks an entry; a later call tries again.
const TQLPrint& ModulePrint();
// Frees the module's print wrapper (at unload); nothing when there is none.
void ReleaseModulePrint();
