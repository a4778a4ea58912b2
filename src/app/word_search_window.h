#pragma once
// The word search window (thread "WordSearch", group "FindGroup"), started
// by the browse on event 1395. Three steps on one page:
//   "STEP 1 - Input Search Words": the find fields ("Find one or more
//     Indexed Words") and the hit list ("Hits", "Search Word");
//   "STEP 2 - Build Search Expression": the AND list ("Must Contain ALL of
//     These:") and the OR list ("Must Contain One or More of These:"), with
//     NOT, Delete and DeleteAll;
//   "STEP 3 - Get the Messages": "Get Msgs" and "Next Block".
// The logic is wordindex::WordSearch; the window adds the controls. Each
// evaluation writes its results to the search-result file and switches the
// browse to its search-result view, whose text pane marks the found words.

#include <memory>

#include "app/session.h"
#include "app/thread_window.h"
#include "wordindex/database_index.h"
#include "wordindex/word_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace vn::app {

class WordSearchWindow : public ThreadWindow {
  Q_OBJECT
 public:
  WordSearchWindow(Session& session, WindowRegistry* registry, QWidget* parent = nullptr);
  ~WordSearchWindow() override;

  /// False when the search could not be set up (the user has been told):
  /// the window must be discarded unseen.
  bool ready() const { return search_ != nullptr; }

  // The buttons' actions, for the frame and the tests.
  bool insert();  // step 1: find the index words of the typed words
  bool addToAnd();
  bool addToOr();
  bool toggleNot();
  bool deleteEntry();
  void deleteAll();
  bool getMessages();
  bool nextBlock();

  const wordindex::WordSearch& search() const { return *search_; }

  // Controls, for the tests.
  QLineEdit* wordsEdit() const { return words_; }
  QCheckBox* wholeWordBox() const { return wholeWord_; }
  QCheckBox* soundexBox() const { return soundex_; }
  QCheckBox* startsWithBox() const { return startsWith_; }
  QCheckBox* approximateBox() const { return approximate_; }
  QSpinBox* mismatchBox() const { return mismatch_; }
  QCheckBox* phraseBox() const { return phrase_; }
  QCheckBox* memosBox() const { return memos_; }
  QTreeWidget* hitList() const { return hits_; }
  QTreeWidget* andList() const { return and_; }
  QTreeWidget* orList() const { return or_; }
  QPushButton* nextBlockButton() const { return nextBlock_; }
  QLabel* resultLabel() const { return result_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  wordindex::FindOptions options() const;
  void showHits();
  void showLists();
  bool addHits(wordindex::QueryList list);
  /// The list and row the user picked last (-1 when none).
  std::pair<wordindex::QueryList, int> picked() const;
  /// "Get Msgs" (next false) or "Next Block".
  bool evaluate(bool next);
  /// Writes the results and shows them in the browse.
  void handOver();
  void updateButtons();

  Session& session_;
  std::unique_ptr<wordindex::IndexUse> use_;
  std::unique_ptr<wordindex::DatabaseIndex> index_;
  std::unique_ptr<wordindex::WordSearch> search_;
  wordindex::QueryList lastList_ = wordindex::QueryList::And;

  QLineEdit* words_ = nullptr;
  QCheckBox* wholeWord_ = nullptr;
  QCheckBox* soundex_ = nullptr;
  QCheckBox* startsWith_ = nullptr;
  QCheckBox* approximate_ = nullptr;
  QSpinBox* mismatch_ = nullptr;
  QCheckBox* phrase_ = nullptr;
  QCheckBox* memos_ = nullptr;
  QProgressBar* scan_ = nullptr;
  QTreeWidget* hits_ = nullptr;
  QTreeWidget* and_ = nullptr;
  QTreeWidget* or_ = nullptr;
  QPushButton* nextBlock_ = nullptr;
  QLabel* result_ = nullptr;
};

}  // namespace vn::app
