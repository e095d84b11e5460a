#pragma once

#include <string>

#include <QString>

#include "core/QLProperty.h"
#include "hostlibs/print/PrintLayout.h"

class QPainter;
class QPagedPaintDevice;
class QPrinter;

// Draws vouchers with Qt: each field of the layout is the value of its key
// in `data` (UTF-8), in its box, font and alignment. A value wider than its
// box is drawn smaller (down to 4 points), never cut.

// Paints one voucher on `painter`, whose device has `dotsPerMm` dots per
// millimetre and whose origin is the top left corner of the form.
void PaintVoucher(QPainter& painter, const TLayout& layout, const QLProperty& data, double dotsPerMm);

// Writes one voucher as a one-page PDF file the size of the form. False
// with `error` when the file cannot be written.
bool WriteVoucherPdf(const QString& path, const TLayout& layout, const QLProperty& data, std::string& error);

// Prints one voucher on `printer` (already chosen), its paper the size of the form.
bool PrintVoucher(QPrinter& printer, const TLayout& layout, const QLProperty& data, std::string& error);
