// The small file and registry functions, the file dialog filters and the file
// dialog with its overwrite question.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "fileio/FileDialog.h"
#include "fileio/FileFunctions.h"
#include "platform/HeadlessWindowSystem.h"
#include "tests/fileio/FileTestSupport.h"

namespace {

using kvfile::TTempDir;

// The written string holds an embedded NUL, so its length is given explicitly; the round trip
// shows the bytes come back as they were, and that a read replaces the old content of its target
// rather than adding to it.
TEST(FileFunctions, WriteAndReadWholeFiles) {
  TTempDir dir;
  QLString path = dir / "a.txt";
  EXPECT_TRUE(WriteToFile(path, QLString("中\0文\r\n", 7), "wb"));
  EXPECT_TRUE(WriteToFile(path, "+more", "a"));
  QLString content = "old";
  EXPECT_TRUE(ReadFromFile(path, content, "rb"));
  EXPECT_EQ(content, QLString("中\0文\r\n+more", 12));
  // Mode "w+t" truncates, so the file reads back empty.
  EXPECT_TRUE(WriteToFile(path, "", "w+t"));
  EXPECT_TRUE(ReadFromFile(path, content, "rb"));
  EXPECT_EQ(content, "");

  // Each failing call leaves the content untouched: a missing folder on write, a missing file, and
  // a folder read as a file.
  content = "kept";
  EXPECT_FALSE(WriteToFile(dir / "no-such-folder/a.txt", "x", "wb"));
  EXPECT_FALSE(ReadFromFile(dir / "missing.txt", content, "rb"));
  EXPECT_FALSE(ReadFromFile(dir.Path(), content, "rb"));  // a folder is no file
  EXPECT_EQ(content, "kept");
}

TEST(FileFunctions, FilesFoldersAndErrors) {
  TTempDir dir;
  EXPECT_FALSE(IsFileExist(dir / "a"));
  // A folder is not reported as an existing file.
  EXPECT_FALSE(IsFileExist(dir.Path()));
  WriteToFile(dir / "a", "x", "wb");
  EXPECT_TRUE(IsFileExist(dir / "a"));
  EXPECT_EQ(GetCurrentDir().back(), '/');

  std::filesystem::create_directories(dir / "full/sub");
  WriteToFile(dir / "full/sub/f", "x", "wb");
  std::filesystem::create_directories(dir / "empty");
  // Without the recursive flag a folder that has contents is refused and kept whole; with it the
  // whole tree goes, and an empty folder needs no flag.
  EXPECT_FALSE(DeleteDir(dir / "full", false));
  EXPECT_TRUE(IsFileExist(dir / "full/sub/f"));
  EXPECT_TRUE(DeleteDir(dir / "full", true));
  EXPECT_FALSE(std::filesystem::exists(dir / "full"));
  EXPECT_TRUE(DeleteDir(dir / "empty", false));
  EXPECT_FALSE(DeleteDir(dir / "a", true));  // a file is no folder
  EXPECT_TRUE(IsFileExist(dir / "a"));

  // GetLastErrMsg builds its text from errno: the caption, a full-width colon, then the system's
  // text for ENOENT.
  errno = ENOENT;
  EXPECT_EQ(GetLastErrMsg("读文件"), "读文件：" + QLString(std::strerror(ENOENT)));
}

TEST(FileFunctions, RegistryKeysAsRecords) {
  TTempDir dir;
  // KV_REGISTRY points the registry at an ini file in the temporary folder, so no real keys are
  // read or written.
  setenv("KV_REGISTRY", (dir / "registry.ini").c_str(), 1);
  QLProperty record{{"OLD", "1"}};
  // A key that is missing makes the read fail and leaves the record as it was.
  EXPECT_FALSE(ReadReg("HKEY_CURRENT_USER", "SOFTWARE\\QOR\\Missing", record));
  EXPECT_EQ(record, (QLProperty{{"OLD", "1"}}));

  QLProperty values{{"InstallPath", "/opt/qor/中文"}, {"Lines", "a\r\nb"}};
  EXPECT_TRUE(WriteReg("HKEY_LOCAL_MACHINE", "SOFTWARE\\QOR\\Counter\\Application", values));
  EXPECT_TRUE(ReadReg("HKEY_LOCAL_MACHINE", "SOFTWARE\\QOR\\Counter\\Application", record));
  EXPECT_EQ(record.GetValue("InstallPath"), "/opt/qor/中文");
  EXPECT_EQ(record.GetValue("Lines"), "a\r\nb");
  // The read merges into the record: OLD stays beside the values read back, and the Chinese path
  // and CRLF survive the round trip.
  EXPECT_EQ(record.GetValue("OLD"), "1");
  unsetenv("KV_REGISTRY");
}

// The index is the 1-based filter pair that matches the file's extension, whatever its case
// ("PAY.ETXT" gives pair 5); with no match it is 1 with an empty pair.
TEST(FileFilters, ExtensionsIndexesAndPairs) {
  struct Case {
    const char* filter;
    const char* fileName;
    int index;
    const char* pair;
  } cases[] = {
      {kBatchPayFilter, "pay.xlsx", 2, "Excel files (*.xlsx)|*.xlsx"},
      {kBatchPayFilter, "PAY.ETXT", 5, "QLCrypt files (*.Etxt)|*.Etxt"},
      {kBatchPayFilter, "pay.pam", 4, "QOR files (*.pam)|*.pam"},
      {kBatchPayFilter, "pay.doc", 1, ""},
      {kBatchPayFilter, "noext", 1, ""},
      {kAgentTextCsvFilter, "a.CSV", 1, "文本文件(*.txt;*.csv)|*.txt;*.csv"},
      {kAnyFileFilter, "a.bin", 1, "Any files (*.*)|*.*"},
      {kTextOrAllFilter, "a.log", 2, "All files (*.*)|*.*"},
      {kTextOrAllFilter, "a.txt", 1, "Text files (*.txt)|*.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.fileName);
    EXPECT_EQ(DefaultFilterIndex(c.fileName, c.filter), c.index);
    EXPECT_EQ(DefaultFilter(c.fileName, c.filter), c.pair);
  }
  // The extension comes without its "*."; the "*.*" pair and indexes outside 1 to 5 give an empty
  // string.
  EXPECT_EQ(GetFilterExtension(kBatchPayFilter, 1), "xls");
  EXPECT_EQ(GetFilterExtension(kBatchPayFilter, 5), "Etxt");
  EXPECT_EQ(GetFilterExtension(kAgentTextCsvFilter, 1), "txt");
  EXPECT_EQ(GetFilterExtension(kAnyFileFilter, 1), "");
  EXPECT_EQ(GetFilterExtension(kBatchPayFilter, 0), "");
  EXPECT_EQ(GetFilterExtension(kBatchPayFilter, 6), "");
  // Only the part after the last slash counts, so the dot in the folder "a.b" is no suffix.
  EXPECT_EQ(GetSuffix("/a.b/c"), "");
  EXPECT_EQ(GetSuffix("/a/c.Etxt"), "Etxt");
}

// Each test swaps in a headless window system and restores the previous one in the destructor, so
// the dialogs opened here are answered by the handlers the test sets rather than by a user.
class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() { previous_ = SetWindowSystem(std::make_unique<THeadlessWindowSystem>()); }
  ~FileDialogTest() override { SetWindowSystem(std::move(previous_)); }
  THeadlessWindowSystem& Windows() { return *HeadlessWindowSystem(); }

  // The next dialogs choose `name` with filter pair `index`.
  void Choose(const QLString& name, int index = 1) {
    // The handler stands in for the user: it fills the name and the filter index and confirms with
    // IDOK.
    Windows().SetModalHandler([name, index](TWindowModel& window) {
      auto& dialog = dynamic_cast<TFileDialog&>(window);
      dialog.FileName = name;
      dialog.FilterIndex = index;
      return IDOK;
    });
  }

  TTempDir dir_;
  std::unique_ptr<TWindowSystem> previous_;
};

TEST_F(FileDialogTest, OpenGivesTheChoiceAndCancelGivesNothing) {
  QLString name = dir_ / "proposed.xlsx";
  TFileDialog* seen = nullptr;
  Windows().SetModalHandler([&](TWindowModel& window) {
    seen = dynamic_cast<TFileDialog*>(&window);
    EXPECT_EQ(window.ClassName(), "TOpenDialog");
    // The proposed name's .xlsx picks pair 2, and the initial folder is its folder with a trailing
    // slash.
    EXPECT_EQ(seen->FilterIndex, 2);  // the proposed name's pair
    EXPECT_EQ(seen->InitialDir, dir_.Path() + "/");
    seen->FileName = dir_ / "chosen.xls";
    return IDOK;
  });
  EXPECT_TRUE(OpenFileDlg(nullptr, false, kBatchPayFilter, name));
  EXPECT_EQ(name, dir_ / "chosen.xls");
  // With no handler the dialog is not confirmed, so the call fails and the name keeps its last
  // value.
  Windows().SetModalHandler({});
  EXPECT_FALSE(OpenFileDlg(nullptr, false, kBatchPayFilter, name));
  EXPECT_EQ(name, dir_ / "chosen.xls");
}

TEST_F(FileDialogTest, SaveAddsTheExtensionAndAsksBeforeOverwriting) {
  QLString name;
  // A name without an extension takes the chosen pair's; here pair 3 turns "list" into "list.txt",
  // and since no such file exists no question is asked.
  Choose(dir_ / "list", 3);
  EXPECT_TRUE(OpenFileDlg(nullptr, true, kBatchPayFilter, name));
  EXPECT_EQ(name, dir_ / "list.txt");
  EXPECT_TRUE(Windows().Events().empty() || Windows().Events().back().Kind != TWindowEventKind::MessageBox);

  WriteToFile(dir_ / "list.txt", "old", "wb");
  Windows().ClearEvents();
  // The handler from Choose still picks list.txt, which now exists, so the queued IDNO answers the
  // overwrite question; the name was emptied by the assignment and stays empty.
  Windows().QueueAnswer(IDNO);
  EXPECT_FALSE(OpenFileDlg(nullptr, true, kBatchPayFilter, name = ""));
  auto events = Windows().Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Text, "文件存在，是否要覆盖？");
  EXPECT_EQ(events.back().Flags & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(name, "");

  Windows().QueueAnswer(IDYES);
  EXPECT_TRUE(OpenFileDlg(nullptr, true, kBatchPayFilter, name));
  EXPECT_EQ(name, dir_ / "list.txt");

  // Unanswered, the question takes no as its default: nothing is overwritten.
  EXPECT_FALSE(OpenFileDlg(nullptr, true, kBatchPayFilter, name));
}

TEST_F(FileDialogTest, FolderChooser) {
  Windows().SetModalHandler([&](TWindowModel& window) {
    dynamic_cast<TDirectoryDialog&>(window).Directory = dir_.Path();
    return IDOK;
  });
  // The chosen folder comes back with a trailing slash; an unconfirmed chooser gives an empty
  // string.
  EXPECT_EQ(GetDirectory("选择目录"), dir_.Path() + "/");
  Windows().SetModalHandler({});
  EXPECT_EQ(GetDirectory("选择目录"), "");
}

}  // namespace
