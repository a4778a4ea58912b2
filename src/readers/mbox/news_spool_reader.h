#pragma once
// The reader of "Netscape News", "IE News" and "Outlook Express 4 News"
// files: articles stored one after another without separators. An article
// begins at a header line (at the start of a line); its body ends after as many lines as its Lines:
// header says (when the next article begins there), at a run of six NUL
// bytes, or at the end of the file.

#include "readers/mbox/mbox_reader.h"

namespace vn::readers::mbox {

class NewsSpoolReader : public MboxReader {
 public:
  /// True when `s` begins an article: "From:" or "Date:", or "Newsg",
  /// "Subje" or "Messa" with a colon within the 50 characters after them.
  static bool IsArticleStart(std::string_view s);

 protected:
  bool begin(ReaderContext& context, const std::string& path) override;
  bool readMessage(ReaderContext& context) override;

 private:
  bool nulRunHere() const;
  bool articleStartHere() const { return IsArticleStart(scanner_.window().ahead(55)); }
};

}  // namespace vn::readers::mbox
