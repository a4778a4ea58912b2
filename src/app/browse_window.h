#pragma once
// The common part of the message browse (thread "BrowseMsgNmbr") and the
// mail browse (thread "BrowseMail"): a tab per view over the message (mail)
// headers of the current database, the limit check box with the previous
// and next buttons of the limited views, the look-up of the key word or
// topic of the filtered views, the sort pop-up of the sets held in memory
// (right click on the tab), the bookmark, the status menu (right click on a
// row), "Find Date", the text pane of the highlighted message, and the
// numbered events the frame, the find dialog, the thread tree and the other
// windows post to it.
//
// The browse publishes its view in the session's context store whenever the
// view or the highlighted row changes, so that the windows that follow it
// (find dialog, thread tree, word search, classification) read the same
// view. The two browses differ in their record file, views, columns, texts
// and status choices; they supply them through the virtual functions below.
// Records travel as raw buffers of the browse's record file.

#include <QDate>
#include <QPointer>
#include <cstring>
#include <optional>
#include <vector>

#include "app/thread_window.h"
#include "browse/status_marks.h"
#include "browse/views.h"
#include "wordindex/char_tables.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabBar;
class QToolButton;
class QHBoxLayout;

namespace vn::app {

class MainWindow;
class RecordListModel;
class RecordListView;
class TextPane;
struct Session;

/// Thread name of the word search window (group "FindGroup").
inline constexpr const char* kWordSearchThread = "WordSearch";

class BrowseWindow : public ThreadWindow {
  Q_OBJECT
 public:
  ~BrowseWindow() override;

  /// The view context in the shape both browses share.
  struct Context {
    int view = 1;
    bool limited = false;
    uint32_t codeId = 0;
    browse::SetOrder order = browse::SetOrder::Source;
    std::vector<char> row;  // the highlighted record; identifier 0 when none

    /// The context in the typed shape of the context store
    /// (browse::MessageContext, browse::MailContext) and back.
    template <class Typed>
    Typed typed() const {
      Typed t;
      t.view = static_cast<decltype(t.view)>(view);
      t.limited = limited;
      t.codeId = codeId;
      t.order = order;
      if (row.size() == sizeof(t.row)) std::memcpy(&t.row, row.data(), sizeof(t.row));
      return t;
    }
    template <class Typed>
    static Context from(const Typed& t) {
      Context c;
      c.view = static_cast<int>(t.view);
      c.limited = t.limited;
      c.codeId = t.codeId;
      c.order = t.order;
      c.row.resize(sizeof(t.row));
      std::memcpy(c.row.data(), &t.row, sizeof(t.row));
      return c;
    }
  };

  /// False when the user chose to delete the database on opening: the
  /// window has told the frame and must be discarded unseen.
  bool opened() const { return opened_; }

  // --- the view ------------------------------------------------------------
  /// The number of the view shown (1 = first tab).
  int currentView() const { return ctx_.view; }
  /// Shows view `number` (1-based), unlimited, keeping the highlighted
  /// record where the view holds it.
  void setView(int number);
  /// Limits the shown view to the thread, section or person of the
  /// highlighted record (or removes the limit).
  void setLimited(bool on);
  bool limited() const { return ctx_.limited; }
  /// The previous / next button of a limited view. False when there is no
  /// further group.
  bool stepGroup(bool forward);
  /// Chooses the key word or topic of the filtered view by its COD:ID.
  void chooseCode(uint32_t codeId);
  /// Re-sorts the set of a key-word, topic or search-result view.
  void sortSet(browse::SetOrder order);
  browse::SetOrder setOrder() const { return ctx_.order; }
  /// The texts of the sort pop-up, the current one marked with "+".
  QStringList sortMenuTexts() const;

  // --- highlighting ----------------------------------------------------------
  /// The highlighted record (recordSize bytes); false when none.
  bool currentRecord(void* rec) const;
  /// Puts the highlight on the record `rec` (a buffer of the browse's file
  /// with at least its identifier) in the shown view. False when the view
  /// does not hold it.
  bool positionOn(const void* rec);
  /// "Find Date": positions a date-ordered view on the first message of the
  /// date (date serial), switching to the date view first.
  bool findDate(int32_t date);

  // --- status menu ----------------------------------------------------------
  /// The status choices of the right-click menu, in order (empty texts are
  /// separators).
  QStringList statusMenuTexts() const;
  /// Applies status choice `index` (of statusMenuTexts, separators not
  /// counted) to the highlighted record. False when nothing was written.
  bool applyStatus(int index);

  // --- bookmark ---------------------------------------------------------------
  bool hasBookmark() const { return bookmark_.has_value(); }
  /// The bookmark button: sets the bookmark on the view shown, or returns to
  /// the saved view when one is held.
  void pressBookmark();

  /// Enabled state of the view controls (off while the find dialog runs).
  bool viewControlsEnabled() const { return controlsEnabled_; }

  // --- parts, for the frame and the tests ------------------------------------
  RecordListView* list() const { return list_; }
  RecordListModel* model() const { return model_; }
  QTabBar* tabs() const { return tabs_; }
  QCheckBox* limitBox() const { return limit_; }
  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QToolButton* bookmarkButton() const { return bookmark_button_; }
  QComboBox* lookup() const { return lookup_; }
  TextPane* textPane() const { return pane_; }
  /// Subject and text (Windows-1252) of the message shown in the text pane.
  const std::string& shownSubject() const { return shownSubject_; }
  const std::string& shownText() const { return shownText_; }

 protected:
  /// One status choice of the menu.
  struct StatusChoice {
    const char* text;  // "Keep Thread"; null for a separator
    browse::StatusTarget target;
    uint8_t mark;
  };
  /// A list column: header and width in dialog units.
  struct Column {
    const char* header;
    int dialogUnits;
  };

  /// `frame` starts the thread tree and the find dialog and receives 1345,
  /// 1346 and 1318; it may be null (the window then starts nothing).
  BrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame, const QString& threadName,
               int recordFile, QWidget* parent);

  /// Opens the files, asks about a database marked for deletion, tells the
  /// frame and shows the first view (or the view stored in the context
  /// store). Called once by the constructor of the derived browse.
  void open();

  // --- what the two browses supply --------------------------------------------
  /// Thread name of the find dialog ("FindText", "MailFind").
  virtual QString findThreadName() const = 0;
  virtual int viewCount() const = 0;
  virtual const browse::ViewInfo& info(int view) const = 0;
  virtual QString tabText(int view) const = 0;
  /// The key-word or topic class (COD:TYPE 1 or 2) of a view, 0 for others.
  virtual uint8_t codeClass(int view) const = 0;
  virtual int dateView() const = 0;
  virtual std::vector<int> filesToOpen() const = 0;
  virtual std::vector<Column> columns() const = 0;
  virtual QVariant format(const void* rec, int column, int role) = 0;
  virtual QString titlePrefix() const = 0;
  virtual QString titleCountPrefix() const = 0;
  virtual std::vector<StatusChoice> statusChoices() const = 0;
  /// The identifier the status choice of `target` marks for record `rec`.
  virtual uint32_t statusId(const void* rec, browse::StatusTarget target) const = 0;
  virtual std::vector<std::pair<const char*, browse::SetOrder>> sortChoices() const = 0;
  virtual uint32_t idOf(const void* rec) const = 0;
  virtual void setIdOf(void* rec, uint32_t id) const = 0;
  virtual int idKey() const = 0;
  /// A key record of the date view for the first message of `date`.
  virtual void dateKeyRecord(int32_t date, void* rec) const = 0;
  virtual int rowsOf(const Context& c, browse::ViewRows* rows) = 0;
  virtual int stepGroupOf(const Context& c, bool forward, void* first) = 0;
  virtual void storeContext(const Context& c) = 0;
  virtual Context loadContext() const = 0;
  /// Subject shown above the text of `rec` in the text pane.
  virtual std::string subjectOf(const void* rec) = 0;
  /// Forgets cached names (persons, threads, sections) after a refresh.
  virtual void clearCaches() = 0;
  /// Stores the context in the session's context store (operation 2).
  void publish();
  /// Stores the context and starts the window `threadName` through the
  /// frame (brought to the front when it is open).
  void startFrameWindow(const QString& threadName);
  /// Shows the date (time) serial in the display format of the preferences.
  QString dateText(int32_t date) const;
  QString timeText(int32_t time) const;
  /// Extra controls of one browse (" Find MsgNo ") go into this row.
  QHBoxLayout* toolRow() const { return toolRow_; }
  void numberedEvent(int number, int param) override;
  void closeEvent(QCloseEvent* e) override;

  Session& session_;
  QPointer<MainWindow> frame_;
  int recordFile_;
  std::size_t recordSize_;

  /// Text of the record in colours of the display settings: Keep and Delete.
  QVariant statusColour(uint8_t mark) const;
  /// The icon (DecorationRole) or tooltip (ToolTipRole) of a status mark,
  /// shown in the first column beside the colour.
  QVariant statusMark(uint8_t mark, int role) const;

 private:
  void buildWidgets();
  void releaseFiles();
  void readPreferences();
  bool askDeleteDatabase();
  /// Rebuilds the rows of the view in ctx_ and puts the highlight on the
  /// record of ctx_.row (else the first row).
  void showView();
  void updateControls();
  void updateTitle();
  void rowChanged(int row);
  void showInPane(const void* rec);
  int rowOf(const void* rec);
  void selectRow(int row);
  void fillLookup();
  void loadStored(bool keepBookmark);
  void setViewControlsEnabled(bool on);
  void moveList(int listKey);
  void showStatusMenu(const QPoint& at);
  /// Puts the shown message (subject and every page of its text) on the
  /// clipboard.
  void copyMessage();
  void showSortMenu(const QPoint& at);
  void updateBookmarkButton();

  Context ctx_;
  browse::ViewRows rows_;
  std::optional<Context> bookmark_;
  bool opened_ = false;
  bool controlsEnabled_ = true;
  bool positioning_ = false;
  bool closing_ = false;
  QColor keepColour_, deleteColour_, tabColour_;

  QTabBar* tabs_ = nullptr;
  QCheckBox* limit_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QComboBox* lookup_ = nullptr;
  QToolButton* bookmark_button_ = nullptr;
  QDateEdit* date_ = nullptr;
  QPushButton* findDate_ = nullptr;
  QHBoxLayout* toolRow_ = nullptr;
  RecordListModel* model_ = nullptr;
  RecordListView* list_ = nullptr;
  TextPane* pane_ = nullptr;
  QWidget* paneSlot_ = nullptr;
  std::string shownSubject_, shownText_;
  std::vector<char> scratch_;
  std::vector<int> openFiles_;  // released when the window goes
  std::optional<wordindex::CharTables> wordTables_;  // the word lexer's tables, read when first needed
};

}  // namespace vn::app
