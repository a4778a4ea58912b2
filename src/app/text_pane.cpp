#include "app/text_pane.h"

#include "wordindex/lexer.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/record_text.h"
#include "browse/text_search.h"

namespace vn::app {
namespace {

QToolButton* makeButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  return b;
}

/// The page as the control shows it: each "\r\n" becomes one line break and
/// a lone "\r" a line break too. `dropped` receives the page positions of
/// the removed characters, to map page positions to control positions.
QString controlText(const std::string& page, std::vector<size_t>* dropped) {
  dropped->clear();
  std::string shown;
  shown.reserve(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\r') {
      if (i + 1 < page.size() && page[i + 1] == '\n') {
        dropped->push_back(i);
        continue;
      }
      shown.push_back('\n');
      continue;
    }
    shown.push_back(page[i]);
  }
  return fromRecordText(shown);
}

}  // namespace

TextPane::TextPane(QWidget* parent) : QWidget(parent) {
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  previousPage_ = makeButton(this, QStyle::SP_ArrowUp, tr("Previous page"));
  nextPage_ = makeButton(this, QStyle::SP_ArrowDown, tr("Next page"));
  previousHit_ = makeButton(this, QStyle::SP_ArrowLeft, tr("Locate previous search hit instance"));
  nextHit_ = makeButton(this, QStyle::SP_ArrowRight, tr("Locate next search hit instance"));
  pageLabel_ = new QLabel(this);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(previousPage_);
  buttons->addWidget(nextPage_);
  buttons->addWidget(pageLabel_);
  buttons->addStretch(1);
  buttons->addWidget(previousHit_);
  buttons->addWidget(nextHit_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addWidget(text_, 1);

  connect(previousPage_, &QToolButton::clicked, this, [this] { showPage(page_ - 1); });
  connect(nextPage_, &QToolButton::clicked, this, [this] { showPage(page_ + 1); });
  connect(previousHit_, &QToolButton::clicked, this, [this] { previousHit(); });
  connect(nextHit_, &QToolButton::clicked, this, [this] { nextHit(); });
  clear();
}

void TextPane::showMessage(const std::string& subject, const std::string& text) {
  pages_ = browse::paginateMessage(subject, text);
  hits_.clear();
  hitIndex_ = -1;
  page_ = 1;
  showCurrent();
}

void TextPane::clear() {
  showMessage({}, {});
}

void TextPane::markHits(const browse::SearchMark& mark) {
  const browse::TextSearch search(mark.text, mark.matchCase, mark.wordsOnly);
  hits_ = search.findAll(pages_.whole);
  hitLengths_.assign(hits_.size(), search.length());
  hitIndex_ = hits_.empty() ? -1 : 0;
  if (hitIndex_ >= 0) page_ = static_cast<int>(pages_.pageOf(hits_[0])) + 1;
  showCurrent();
}

void TextPane::markWords(const std::vector<std::string>& words, const wordindex::CharTables& tables) {
  std::vector<wordindex::WordPosition> found;
  wordindex::buildWordPositions(tables, pages_.whole, std::span<const std::string>(words), &found);
  hits_.clear();
  hitLengths_.clear();
  for (const auto& w : found) {
    hits_.push_back(w.first - 1);
    hitLengths_.push_back(w.last - w.first + 1);
  }
  hitIndex_ = hits_.empty() ? -1 : 0;
  if (hitIndex_ >= 0) page_ = static_cast<int>(pages_.pageOf(hits_[0])) + 1;
  showCurrent();
}

void TextPane::clearHits() {
  hits_.clear();
  hitIndex_ = -1;
  showCurrent();
}

bool TextPane::nextHit() {
  if (hitIndex_ < 0 || hitIndex_ + 1 >= static_cast<int>(hits_.size())) return false;
  ++hitIndex_;
  page_ = static_cast<int>(pages_.pageOf(hits_[hitIndex_])) + 1;
  showCurrent();
  return true;
}

bool TextPane::previousHit() {
  if (hitIndex_ <= 0) return false;
  --hitIndex_;
  page_ = static_cast<int>(pages_.pageOf(hits_[hitIndex_])) + 1;
  showCurrent();
  return true;
}

int TextPane::hitCount() const {
  return static_cast<int>(hits_.size());
}
int TextPane::pageCount() const {
  return static_cast<int>(pages_.pages.size());
}
int TextPane::currentPage() const {
  return page_;
}

void TextPane::showPage(int page) {
  if (page < 1 || page > pageCount() || page == page_) return;
  page_ = page;
  showCurrent();
}

QString TextPane::pageText() const {
  return fromRecordText(pages_.pages[page_ - 1].text);
}

void TextPane::showCurrent() {
  const browse::TextPage& page = pages_.pages[page_ - 1];
  std::vector<size_t> dropped;
  text_->setPlainText(controlText(page.text, &dropped));
  auto toControl = [&dropped](size_t pos) {
    return static_cast<int>(pos - (std::lower_bound(dropped.begin(), dropped.end(), pos) - dropped.begin()));
  };

  QList<QTextEdit::ExtraSelection> marks;
  QTextCursor current;
  for (size_t i = 0; i < hits_.size(); ++i) {
    const size_t from = std::max(hits_[i], page.begin);
    const size_t to = std::min(hits_[i] + hitLengths_[i], page.end);
    if (from >= to) continue;
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(text_->document());
    mark.cursor.setPosition(toControl(page.onPage(from)));
    mark.cursor.setPosition(toControl(page.onPage(to)), QTextCursor::KeepAnchor);
    const bool isCurrent = static_cast<int>(i) == hitIndex_;
    mark.format.setBackground(isCurrent ? QColor(255, 150, 0) : QColor(255, 235, 120));
    if (isCurrent) current = mark.cursor;
    marks.append(mark);
  }
  text_->setExtraSelections(marks);
  if (!current.isNull()) {
    QTextCursor c(current);
    c.clearSelection();
    text_->setTextCursor(c);
    text_->ensureCursorVisible();
  }
  updateButtons();
}

void TextPane::updateButtons() {
  previousPage_->setEnabled(page_ > 1);
  nextPage_->setEnabled(page_ < pageCount());
  pageLabel_->setText(pageCount() > 1 ? tr("Page %1 of %2").arg(page_).arg(pageCount()) : QString());
  previousHit_->setEnabled(hitIndex_ > 0);
  nextHit_->setEnabled(hitIndex_ >= 0 && hitIndex_ + 1 < hitCount());
}

}  // namespace vn::app
