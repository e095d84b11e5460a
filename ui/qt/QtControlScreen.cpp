/*
 * Gives the controls' pop-up actions their Qt side: the desktop clipboard, the Qt window system's
 * file dialog, printing and message boxes. Saving and printing both need the Qt window system.
 * When QtWindowSystem() returns null, ChooseSaveFile reports that nothing was chosen and PrintHtml
 * does nothing. PrintHtml picks one of two ways to print. At a real screen with a printer it shows
 * a print preview. Otherwise it asks for a PDF path, writes the file and reports the outcome in a
 * message box.
 */
#include "ui/qt/QtControlScreen.h"

#include <QClipboard>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include "platform/WindowSystem.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtWindowSystem.h"

void TQtControlScreen::SetClipboardText(const QLString& text) {
  QGuiApplication::clipboard()->setText(ToQt(text));
}

// Clipboard text that cannot be converted is taken lossily rather than refused.
QLString TQtControlScreen::ClipboardText() { return FromQtLossy(QGuiApplication::clipboard()->text()); }

bool TQtControlScreen::ChooseSaveFile(const QLString& filter, const QLString& defaultName, QLString& path) {
  TQtWindowSystem* windows = QtWindowSystem();
  if (windows == nullptr) return false;
  TQtFileRequest request;
  request.Save = true;
  request.NameFilters = QtNameFilters(ToQt(filter));
  request.FileName = ToQt(defaultName);
  QString chosen = windows->ChooseFile(request);
  // An empty result means the dialog was cancelled. A path that FromQt cannot convert also returns
  // false, so path is only relied on when this returns true.
  return !chosen.isEmpty() && FromQt(chosen, path);
}

void TQtControlScreen::PrintHtml(const QLString& title, const QLString& html) {
  TQtWindowSystem* windows = QtWindowSystem();
  if (windows == nullptr) return;
  // At a screen with a printer the operator sees the pages first and prints
  // them from the preview; elsewhere the list becomes a PDF file.
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && !QPrinterInfo::availablePrinterNames().isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ToQt(title));
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(ToQt(title));
    const QString page = ToQt(html);
    // The page is captured by reference. This holds because exec() below is modal and returns
    // before page goes out of scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&page](QPrinter* target) { TQtWindowSystem::PrintHtml(page, *target); });
    preview.exec();
    return;
  }
  QString name = ToQt(title).trimmed();
  // A title is no safe file name as it stands.
  name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\s]+")), QStringLiteral("_"));
  // A title that is empty or all whitespace still proposes a name, "list.pdf".
  if (name.isEmpty()) name = QStringLiteral("list");
  TQtFileRequest request;
  request.Save = true;
  request.Title = ToQt(title);
  request.NameFilters = QStringList{QStringLiteral("PDF (*.pdf)")};
  request.FileName = QDir::home().filePath(name + QStringLiteral(".pdf"));
  QString path = windows->ChooseFile(request);
  if (path.isEmpty()) return;
  // The extension check ignores case, so "report.PDF" is kept as it is and "report" becomes
  // "report.pdf".
  if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
  bool written = TQtWindowSystem::PrintHtmlToPdf(ToQt(title), ToQt(html), path);
  // The text comes from ByLanguage, and the chosen path is appended to it in both cases.
  QString text = written ? ByLanguage("Printed to ", "已打印到 ", "已列印到 ") + path
                         : ByLanguage("Cannot write ", "无法写入 ", "無法寫入 ") + path;
  windows->MessageBox(FromQtLossy(text), title, MB_OK | (written ? MB_ICONINFORMATION : MB_ICONERROR));
}

void TQtControlScreen::ShowMessage(const QLString& text, bool error) {
  // Uses the generic window system rather than the Qt one, with an empty caption.
  WindowSystem().MessageBox(text, QLString(), MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}
