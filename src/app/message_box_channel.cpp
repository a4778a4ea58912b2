/*
 * Shows UserChannel messages, questions and halts as modal QMessageBox dialogs over parent_,
 * decoding record text and turning "|" and "\r\n" into newlines; parent_ is a QPointer, so a
 * destroyed parent leaves the boxes without one.
 */
#include "app/message_box_channel.h"

#include <QMessageBox>

#include "app/record_text.h"

namespace vn::app {

namespace {

QMessageBox::StandardButton toQt(Button b) {
  switch (b) {
    case Button::Ok:
      return QMessageBox::Ok;
    case Button::Cancel:
      return QMessageBox::Cancel;
    case Button::Yes:
      return QMessageBox::Yes;
    case Button::No:
      return QMessageBox::No;
    case Button::Retry:
      return QMessageBox::Retry;
    case Button::Ignore:
      return QMessageBox::Ignore;
    case Button::Abort:
      return QMessageBox::Abort;
  }
  // Reached only for a value outside the listed enumerators.
  return QMessageBox::Ok;
}

QString decode(const std::string& s) { return fromRecordText(s); }

}  // namespace

QString MessageBoxChannel::displayText(const std::string& text) {
  QString t = decode(text);
  t.replace("\r\n", "\n");
  // For example, "a|b\r\nc" becomes three lines.
  t.replace('|', '\n');
  return t;
}

void MessageBoxChannel::show(const std::string& caption, const std::string& text) {
  QMessageBox::warning(parent_, decode(caption), displayText(text));
}

Button MessageBoxChannel::question(const std::string& caption, const std::string& text,
                                   const std::vector<Button>& buttons, Button defaultButton) {
  QMessageBox box(QMessageBox::Question, decode(caption), displayText(text), QMessageBox::NoButton, parent_);
  for (Button b : buttons) box.addButton(toQt(b));
  box.setDefaultButton(toQt(defaultButton));
  // exec returns the standard button that was pressed; any answer that maps to none of the offered
  // buttons yields defaultButton.
  const int answer = box.exec();
  for (Button b : buttons)
    if (answer == toQt(b)) return b;
  return defaultButton;
}

void MessageBoxChannel::showHalt(const std::string& caption, const std::string& text,
                                 const std::string& closingLine) {
  QString body = displayText(text);
  // The closing line follows a blank line and appears only when it is non-empty.
  if (!closingLine.empty()) body += "\n\n" + displayText(closingLine);
  QMessageBox::critical(parent_, decode(caption), body);
}

}  // namespace vn::app
