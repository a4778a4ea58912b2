/*
 * Implements the recording channel's queries and its three UserChannel hooks: each hook appends an
 * Entry to entries, and question also takes its answer from the front of answers.
 */
#include "support/recording_channel.h"

namespace vn::test {

bool RecordingChannel::saw(const std::string& caption, const std::string& text) const {
  for (const auto& e : entries)
    if (e.caption == caption && e.text == text) return true;
  return false;
}

bool RecordingChannel::sawText(const std::string& fragment) const {
  for (const auto& e : entries)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::string RecordingChannel::dump() const {
  std::string out;
  // Each entry becomes one line in the form "[caption] text", so a failing assertion can print the
  // whole exchange.
  for (const auto& e : entries) out += "[" + e.caption + "] " + e.text + "\n";
  return out;
}

void RecordingChannel::show(const std::string& caption, const std::string& text) {
  entries.push_back({Entry::Message, caption, text});
}

Button RecordingChannel::question(const std::string& caption, const std::string& text,
                                  const std::vector<Button>&, Button defaultButton) {
  entries.push_back({Entry::Question, caption, text});
  // With no answer queued, a question returns defaultButton. The list of offered buttons is
  // ignored, so a queued answer is returned even if it was not offered.
  if (answers.empty()) return defaultButton;
  Button b = answers.front();
  answers.pop_front();
  return b;
}

// Only the caption and text are recorded; the closing line is dropped.
void RecordingChannel::showHalt(const std::string& caption, const std::string& text, const std::string&) {
  entries.push_back({Entry::HaltMessage, caption, text});
}

}  // namespace vn::test
