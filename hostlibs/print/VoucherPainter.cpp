/*
 * Draws one layout filled from a data record, either into a PDF file or onto a printer.
 * WriteVoucherPdf and PrintVoucher each size the page to the form with zero margins, open a
 * QPainter, and pass their resolution in dots per millimetre to PaintVoucher. That function scales
 * each field's millimetre box to device dots, shrinks the font until the text fits, and draws it
 * on one line.
 */
#include "hostlibs/print/VoucherPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

constexpr double kMmPerInch = 25.4;
// Shrinking stops at this size; text still too wide at 4 points is drawn anyway.
constexpr double kSmallestPoints = 4;

// The size given is the form as it lies in the printer, so it stays portrait.
void SetFormSize(QPagedPaintDevice& device, const TLayout& layout) {
  // ExactMatch keeps the form's own size instead of the nearest standard paper, so the default 210
  // × 99 mm stays 210 × 99.
  const QPageSize size(QSizeF(layout.Width, layout.Height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  device.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                   QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

}  // namespace

void PaintVoucher(QPainter& painter, const TLayout& layout, const QLProperty& data, double dotsPerMm) {
  painter.save();
  painter.setPen(Qt::black);
  for (const TLayoutField& f : layout.Fields) {
    const QString text = QString::fromUtf8(data.GetValue(f.Field).Trim());
    // Fields whose values are blank after trimming draw nothing.
    if (text.isEmpty()) continue;
    const QRectF box(f.X * dotsPerMm, f.Y * dotsPerMm, f.W * dotsPerMm, f.H * dotsPerMm);
    QFont font(f.Font.empty() ? QStringLiteral("WenQuanYi Micro Hei") : QString::fromUtf8(f.Font));
    double points = f.Size;
    font.setPointSizeF(points);
    // Shrinks by half points: 10, 9.5, 9 and so on, stopping at the first size that fits or at 4.
    while (points > kSmallestPoints &&
           QFontMetricsF(font, painter.device()).horizontalAdvance(text) > box.width()) {
      points -= 0.5;
      font.setPointSizeF(points);
    }
    painter.setFont(font);
    const Qt::Alignment horizontal = f.Align == 'C' ? Qt::AlignHCenter : f.Align == 'R' ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(box, static_cast<int>(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
  }
  painter.restore();
}

bool WriteVoucherPdf(const QString& path, const TLayout& layout, const QLProperty& data, std::string& error) {
  QPdfWriter writer(path);
  // 600 dpi gives 600 / 25.4 ≈ 23.6 dots per mm, so X = 10 mm lands near dot 236.
  writer.setResolution(600);
  writer.setCreator(QStringLiteral("QLPrint"));
  writer.setTitle(QString::fromUtf8(layout.Descript));
  SetFormSize(writer, layout);
  QPainter painter;
  if (!painter.begin(&writer)) {
    error = "cannot write " + path.toStdString();
    return false;
  }
  PaintVoucher(painter, layout, data, writer.resolution() / kMmPerInch);
  if (!painter.end()) {
    error = "cannot write " + path.toStdString();
    return false;
  }
  return true;
}

bool PrintVoucher(QPrinter& printer, const TLayout& layout, const QLProperty& data, std::string& error) {
  SetFormSize(printer, layout);
  printer.setFullPage(true);
  QPainter painter;
  if (!painter.begin(&printer)) {
    error = "the printer " + printer.printerName().toStdString() + " does not print";
    return false;
  }
  PaintVoucher(painter, layout, data, printer.resolution() / kMmPerInch);
  painter.end();
  return true;
}
