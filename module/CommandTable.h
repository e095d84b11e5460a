#pragma once

#include <functional>

#include "core/QLString.h"

// The command table: which window a menu command opens.
//
// Flag A is the system parameter ISANBANG of group APINDFLG, flag Z the
// parameter ISZONGYI of group ININDFLG; a flag is set when its value in
// capitals is "Y". Only the flags a command names are read, and for command
// 5 flag Z only when flag A is not set (each read may ask the server).
enum class TCommandFlag { A, Z };

struct TWindowChoice {
  QLString ClassName;
  // Given to the window's constructor; only the checkoff window takes one.
  QLString BusinessType;
};

// False for a number outside 1 to 28.
bool ChooseWindow(int command, const std::function<bool(TCommandFlag)>& flagIsSet, TWindowChoice& choice);

// The number of a COMMAND text: "0x" or "0X" then hexadecimal digits, else
// an optional sign and decimal digits; reading stops at the first other
// character, and a text without digits (such as "NONE") gives 0. Values
// beyond the int range give 0.
int ParseCommandNumber(const QLString& text);

// The value of COMMAND in a CallFunc text (read as a record), as a number.
int CommandOfCallText(const QLString& text);

// The module's reading of a flag, through TSysProperty; false before
// initialisation.
bool ModuleFlagIsSet(TCommandFlag flag);
