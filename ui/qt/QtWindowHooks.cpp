/*
 * Moves the focus of a bare control tree by handing MoveFocus the control tracked as active.
 */
#include "ui/qt/QtWindowHooks.h"

#include "controls/Form.h"

bool TQtRootHooks::FocusControl(TQLControl& control) { return MoveFocus(active_, control); }
