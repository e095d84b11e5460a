#pragma once

// The process's ANSI code page, as the operating system would report it:
// 936 (GBK), 950 (Big5) or 437 (English). Starts from KV_CODEPAGE when that
// is set, else 936; hosts and tests may change it.
int GetSystemCodePage();
void SetSystemCodePage(int codePage);

enum class CodePage;
// The code page of the module's texts for the operator: Big5 under 950,
// GBK otherwise (English texts are ASCII, which GBK holds).
CodePage OperatorCodePage();
