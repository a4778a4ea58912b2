#pragma once
// The reader of "VirtualAccess", "Agent News" and "Unix News" files:
// messages that follow separator lines. VirtualAccess separates them with a
// line of ten equals signs; the news formats with "From " lines that carry an
// at sign or with lines of eight equals signs, whichever the first 300
// characters of the file show.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class NewsVaReader : public MboxReader {
 public:
  enum class Separator : uint8_t { None, FromLine, Equals8, Equals10 };

  /// The separator kind of a news file, from its first 300 characters.
  static Separator Sniff(std::string_view head);
  /// True when `s` begins a "From " line with an at sign within its first
  /// 100 characters, before its line end.
  static bool IsFromSeparator(std::string_view s);

 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;

 private:
  bool separatorHere() const;
  void handleMessage(ReaderContext& context);

  Separator separator_ = Separator::None;
  bool virtualAccess_ = false;
  bool started_ = false;
};

}  // namespace vn::readers::mbox
