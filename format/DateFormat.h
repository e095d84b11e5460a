#pragma once

#include "core/QLString.h"

// Date and period display forms. The Chinese words are GB, or Big5 when
// IsSystemBig5(). A text that is not of the form a function reads is given
// back unchanged, so an odd value from a server or a file still shows.

// "20090305" -> "2009-03-05" when `dashed`, else "2009年03月05日".
QLString DisplayDate(const QLString& yyyymmdd, bool dashed);

// "20090305143000" -> "2009-03-05 14:30:00" when `dashed`, else
// "2009年03月05日 14时30分00秒".
QLString DisplayDateTime(const QLString& yyyymmddhhmmss, bool dashed = true);

// "2009-03-05" -> "20090305".
QLString ChangDateFormat(const QLString& dashedDate);

// A date as "yyyymmdd", from "yyyymmdd" or "yyyy-mm-dd" (blanks around
// either); other texts come back trimmed and unchanged.
QLString PlainDate(const QLString& date);
// A date as a record carries it: "yyyy-mm-dd", from either form; an empty
// date stays empty, other texts come back trimmed and unchanged.
QLString RecordDate(const QLString& date);

// A number of months as years and months in plain numerals: "18" ->
// 一年六个月, "24" -> 二年, "6" -> 六个月, "0" -> 零个月.
QLString Months2MHNO(const QLString& months);

// A date in capital numerals as on bank notes: "20091215" ->
// 贰零零玖年拾贰月拾伍日. The year is read digit by digit; no 零 stands in
// front of a month or a day, and the month 10 is 拾零月. A month outside
// 1..12 or a day outside 1..31 leaves the text unchanged.
QLString DateToUpcase(const QLString& yyyymmdd);
