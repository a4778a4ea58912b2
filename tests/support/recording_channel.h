#pragma once
// A UserChannel for tests: records every message, question and halt, and
// answers questions from a queue of scripted answers (else the default).

#include <deque>
#include <string>
#include <vector>

#include "base/user_channel.h"

namespace vn::test {

class RecordingChannel : public UserChannel {
 public:
  struct Entry {
    enum Kind { Message, Question, HaltMessage } kind;
    std::string caption;
    std::string text;
  };
  std::vector<Entry> entries;
  std::deque<Button> answers;  // consumed by questions, front first

  /// True when some recorded entry has exactly this caption and text.
  bool saw(const std::string& caption, const std::string& text) const;
  /// True when some recorded text contains `fragment`.
  bool sawText(const std::string& fragment) const;
  /// All recorded texts, one per line, for failure output.
  std::string dump() const;

 protected:
  void show(const std::string& caption, const std::string& text) override;
  Button question(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                  Button defaultButton) override;
  void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) override;
};

}  // namespace vn::test
