#pragma once
// The text pane of the browse windows: shows the highlighted message's
// subject and text in pages that fit the text control (browse/text_pages.h),
// with buttons to turn the pages, and marks every occurrence of the standard
// search's text (browse/text_search.h) with buttons to move from one to the
// next. Texts arrive as Windows-1252 bytes and are shown decoded.

#include <QWidget>
#include <string>
#include <vector>

#include "browse/text_pages.h"
#include "browse/view_context.h"
#include "wordindex/char_tables.h"

class QPlainTextEdit;
class QToolButton;
class QLabel;

namespace vn::app {

class TextPane : public QWidget {
  Q_OBJECT
 public:
  explicit TextPane(QWidget* parent = nullptr);

  /// Shows a message: subject (may be empty) and text, both Windows-1252
  /// bytes; page 1 shown, hits cleared.
  void showMessage(const std::string& subject, const std::string& text);
  void clear();
  /// Marks every occurrence of the search (same Horspool scan and word test)
  /// and shows the first.
  void markHits(const browse::SearchMark& mark);
  /// Marks every word of the text that equals one of `words` (upper-case
  /// index words), split with the word lexer of `tables`, and shows the
  /// first: the words a word search found.
  void markWords(const std::vector<std::string>& words, const wordindex::CharTables& tables);
  void clearHits();
  bool nextHit();      // "Locate next search hit instance"; false when none
  bool previousHit();  // "Locate previous search hit instance"
  int hitCount() const;
  int pageCount() const;
  int currentPage() const;
  void showPage(int page);
  QString pageText() const;  // the text shown (for tests)

 private:
  void showCurrent();
  void updateButtons();

  browse::TextPages pages_;
  std::vector<size_t> hits_;  // offsets of the hits in the whole text
  std::vector<size_t> hitLengths_;  // length of each hit
  int hitIndex_ = -1;
  int page_ = 1;
  QPlainTextEdit* text_;
  QToolButton* previousPage_;
  QToolButton* nextPage_;
  QToolButton* previousHit_;
  QToolButton* nextHit_;
  QLabel* pageLabel_;
};

}  // namespace vn::app
