/*
 * Compares the system ANSI code page with 950, Big5's.
 */
#include "format/SystemCharset.h"

#include "core/SystemCodePage.h"

bool IsSystemBig5() { return GetSystemCodePage() == 950; }
