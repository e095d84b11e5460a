#pragma once


// True when the system ANSI code page is 950: every Chinese word the module
// produces is then written in Big5 instead of GB.
bool IsSystemBig5();
