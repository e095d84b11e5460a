#pragma once

#include "hostlibs/print/PrintLayout.h"

class QWidget;

// The dialog in which the operator moves the fields of a section's layouts:
// one page per layout showing the form with a box per field, dragged with
// the mouse, and a table of the positions that may be typed. Both stay in
// step. True when the operator saved (the layouts in `file` changed), false
// when he cancelled (untouched).
bool RunAdjustDialog(TLayoutFile& file, QWidget* parent);
