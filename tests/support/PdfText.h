#pragma once

// PDF files read back with poppler-utils (pdftotext, pdfinfo), the oracle
// the printing tests check their output against.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace kvtest {

// The standard output of `command`; `status` its exit status.
inline std::string CommandOutput(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return text;
  }
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  status = pclose(pipe);
  return text;
}

// The text of a PDF in UTF-8; `layout` keeps the page's arrangement.
inline std::string PdfText(const std::filesystem::path& pdf, bool layout = true) {
  int status = 0;
  return CommandOutput(std::string("pdftotext -enc UTF-8 ") + (layout ? "-layout '" : "'") + pdf.string() + "' -",
                       status);
}

// How many pages a PDF has (pdfinfo); -1 when it cannot be read.
inline int PdfPages(const std::filesystem::path& pdf) {
  int status = 0;
  const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "'", status);
  std::smatch m;
  if (status != 0 || !std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))"))) return -1;
  return std::stoi(m[1]);
}

// One word of a page and its box in millimetres from the top left corner.
struct TPdfWord {
  std::string Text;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline std::vector<TPdfWord> PdfWords(const std::filesystem::path& pdf) {
  int status = 0;
  const std::string html = CommandOutput("pdftotext -enc UTF-8 -bbox '" + pdf.string() + "' -", status);
  std::vector<TPdfWord> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  constexpr double kMmPerPoint = 25.4 / 72;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5], std::stod(m[1]) * kMmPerPoint, std::stod(m[2]) * kMmPerPoint, std::stod(m[3]) * kMmPerPoint,
                     std::stod(m[4]) * kMmPerPoint});
  }
  return words;
}

// The first word that holds `text`, or nullptr.
inline const TPdfWord* FindWord(const std::vector<TPdfWord>& words, const std::string& text) {
  for (const TPdfWord& w : words)
    if (w.Text.find(text) != std::string::npos) return &w;
  return nullptr;
}

// The PDF files in `folder` whose names begin with `prefix`, sorted.
inline std::vector<std::filesystem::path> PdfFiles(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf" && entry.path().filename().string().rfind(prefix, 0) == 0)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kvtest
