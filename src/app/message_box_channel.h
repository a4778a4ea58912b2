#pragma once
// The desktop program's user channel: messages, questions and halts as
// message boxes over the frame.

#include <QPointer>
#include <QWidget>

#include "base/user_channel.h"

namespace vn::app {

class MessageBoxChannel : public UserChannel {
 public:
  explicit MessageBoxChannel(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  /// Turns the "|" and "\r\n" line breaks of message texts into newlines.
  static QString displayText(const std::string& text);

 protected:
  void show(const std::string& caption, const std::string& text) override;
  Button question(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                  Button defaultButton) override;
  void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace vn::app
