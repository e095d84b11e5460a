#include "format/SystemCharset.h"

#include "platform/SystemCodePage.h"

bool IsSystemBig5() { return GetSystemCodePage() == 950; }
