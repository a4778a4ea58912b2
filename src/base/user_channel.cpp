/*
 * Applies the unattended switch around the three user calls. message and ask skip the display
 * hooks when unattended, and ask then returns the default button. halt shows its text only when
 * attended but throws Halt in both modes.
 */
#include "base/user_channel.h"

namespace vn {

const char* const kSupportClosingLine =
    "Please report this failure to support@varnolt.invalid with a description of what you were doing.";

void UserChannel::message(const std::string& caption, const std::string& text) {
  if (!unattended_) show(caption, text);
}

Button UserChannel::ask(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                        Button defaultButton) {
  if (unattended_) return defaultButton;
  return question(caption, text, buttons, defaultButton);
}

void UserChannel::halt(const std::string& caption, const std::string& text, const std::string& closingLine) {
  // An empty closing line means none was given, so the shared support line is used, and the same
  // text goes to showHalt and into Halt.
  const std::string closing = closingLine.empty() ? kSupportClosingLine : closingLine;
  if (!unattended_) showHalt(caption, text, closing);
  throw Halt(caption, text, closing);
}

}  // namespace vn
