#pragma once

#include <string>

// A new id for one submission to the treasury server: 32 random hexadecimal
// digits from a seeded engine per thread, so ids of concurrent submissions
// never repeat and no lock is taken.
std::string NewSubmissionId();
