#pragma once
// How the core talks to the user. Core code never shows a window itself: it
// calls a UserChannel, which the desktop program implements with message
// boxes, the command-line program on stderr and the tests with a recorder.
// In unattended mode (scheduled tasks) nothing is shown and every question
// takes its default answer; callers need not check for it themselves.

#include <stdexcept>
#include <string>
#include <vector>

namespace vn {

enum class Button { Ok, Cancel, Yes, No, Retry, Ignore, Abort };

/// Thrown by UserChannel::halt after the halt message has been shown. Caught
/// at the top of each program, which then ends; nothing is written after it.
class Halt : public std::runtime_error {
 public:
  Halt(std::string caption, std::string text, std::string closingLine)
      : std::runtime_error(caption + ": " + text),
        caption(std::move(caption)),
        text(std::move(text)),
        closingLine(std::move(closingLine)) {}
  std::string caption, text, closingLine;
};

class UserChannel {
 public:
  virtual ~UserChannel() = default;

  /// Shows a message. Texts may hold "|" or "\r\n" line breaks.
  void message(const std::string& caption, const std::string& text);
  /// Asks a question; returns the chosen button (the default when unattended).
  Button ask(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
             Button defaultButton);
  /// Shows the halt message with its closing line and throws Halt.
  [[noreturn]] void halt(const std::string& caption, const std::string& text,
                         const std::string& closingLine = {});

  /// Unattended mode: nothing is shown, questions take their default.
  void setUnattended(bool on) { unattended_ = on; }
  bool unattended() const { return unattended_; }

 protected:
  virtual void show(const std::string& caption, const std::string& text) = 0;
  virtual Button question(const std::string& caption, const std::string& text,
                          const std::vector<Button>& buttons, Button defaultButton) = 0;
  virtual void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) = 0;

 private:
  bool unattended_ = false;
};

/// The support address named in halt messages that have no closing line of
/// their own.
extern const char* const kSupportClosingLine;

}  // namespace vn
