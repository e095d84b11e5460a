#pragma once

// The language of a control's own texts: 0 English, 1 simplified Chinese
// (GB text), 2 traditional Chinese (Big5 text).
enum TLanguageType { ltAnsi = 0, ltGB = 1, ltBIG = 2 };
