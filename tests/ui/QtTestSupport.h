#pragma once

// Qt tests are compiled with UTF-8 literals, as ui/qt is: module texts are
// made with Gbk() and read back with Utf8().

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/QLString.h"
#include "ui/qt/QtText.h"
#include "ui/qt/QtWindowSystem.h"

inline QLString Gbk(const char* utf8) { return Utf8ToGbk(utf8); }
inline std::string Utf8(const QLString& gbk) { return GbkToUtf8(gbk); }
inline std::string Utf8(const QString& text) { return text.toStdString(); }

// Types `text` into `widget` as key events: ASCII through QTest, other
// characters as the key events a keyboard layout gives for them.
inline void TypeKeys(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, char(c.unicode()));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// Makes a Qt window system current for one test and answers its message
// boxes automatically, keeping what they said.
class QtWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto windows = std::make_unique<TQtWindowSystem>();
    windows_ = windows.get();
    windows_->MessageAnswerer = [this](const TQtMessage& message) {
      messages_.push_back(message);
      int answer = answers_.empty() ? message.DefaultButton : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
      return answer;
    };
    previous_ = SetWindowSystem(std::move(windows));
  }
  void TearDown() override {
    QApplication::processEvents();
    SetWindowSystem(std::move(previous_));
    QApplication::processEvents();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const TQtMessage& m : messages_) out.push_back(m.Text.toStdString());
    return out;
  }

  TQtWindowSystem* windows_ = nullptr;
  std::unique_ptr<TWindowSystem> previous_;
  std::vector<TQtMessage> messages_;
  std::vector<int> answers_;
};
