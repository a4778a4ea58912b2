/*
 * Paints exported messages as monospaced text lines onto a paged device. start begins the painter,
 * chooses the fonts, measures the line height and characters per line, and prints the title. write
 * lays out one message's header fields and its body cut to the page width, all through line, which
 * turns the page when the next line would pass the bottom. finish ends the painter. y_ and page_
 * are the shared position, and write relies on the painter and metrics that start sets up.
 */
#include "print/message_printer.h"

#include <QFontMetrics>

#include "export/export_text.h"
#include "export/layouts.h"

namespace vn::print {

// Archive bytes are converted to UTF-8 first, because QString::fromUtf8 reads only UTF-8.
QString fromArchiveText(std::string_view s) {
  const std::string utf8 = exporting::windows1252ToUtf8(s);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

MessagePrinter::MessagePrinter(QPagedPaintDevice& device, exporting::TextOptions options, QString title)
    : device_(device), options_(options), title_(std::move(title)) {}

MessagePrinter::~MessagePrinter() {
  // Ends the painter if finish was never reached, so the device is not left being painted on.
  if (painter_.isActive()) painter_.end();
}

bool MessagePrinter::start() {
  if (!painter_.begin(&device_)) {
    error_ = "The printer could not be started.";
    return false;
  }
  plain_ = QFont(QStringLiteral("DejaVu Sans Mono"));
  plain_.setStyleHint(QFont::Monospace);
  plain_.setPointSizeF(9);
  bold_ = plain_;
  bold_.setBold(true);
  painter_.setFont(plain_);
  const QFontMetrics fm(plain_, &device_);
  lineHeight_ = fm.lineSpacing();
  // The width of 'M' is taken as one character cell of the monospaced font. It is at least 1 so
  // the division cannot be by zero, and a line holds at least 20 characters. For example, a
  // 4800-wide device with 60-wide cells gives 80 characters.
  const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
  charsPerLine_ = std::max(20, device_.width() / charWidth);
  started_ = true;
  page_ = 1;
  y_ = 0;
  line(title_, true);
  line(QString());
  return true;
}

// Counts the whole lines that still fit below y_. The line height is floored at 1 for the
// division.
int MessagePrinter::linesLeft() const { return (device_.height() - y_) / std::max(1, lineHeight_); }

void MessagePrinter::newPage() {
  device_.newPage();
  ++page_;
  y_ = 0;
  line(title_ + QStringLiteral("   (page %1)").arg(page_), true);
  line(QString());
}

void MessagePrinter::line(const QString& text, bool bold) {
  // The y_ > 0 test draws the first line of a page even when it overflows, so a line taller than
  // the page cannot turn pages forever.
  if (y_ + lineHeight_ > device_.height() && y_ > 0) newPage();
  painter_.setFont(bold ? bold_ : plain_);
  // drawText places text on its baseline, so the font's ascent is added to the top of the line.
  painter_.drawText(0, y_ + QFontMetrics(painter_.font(), &device_).ascent(), text);
  y_ += lineHeight_;
}

bool MessagePrinter::write(const exporting::ExportMessage& m, bool* written) {
  const auto fields = exporting::printFields(m);
  // The fields plus three more lines must fit, or the message starts on a new page, so its header
  // is not split across pages.
  if (linesLeft() < static_cast<int>(fields.size()) + 3) newPage();
  for (const auto& [label, value] : fields) {
    const QString l = QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
    // Labels are padded to 13 columns so that the values line up.
    line(l.leftJustified(13) + fromArchiveText(value), false);
  }
  line(QString());
  std::string body;
  exporting::TextOptions o = options_;
  exporting::appendText(m.text, o, "\n", &body);
  for (std::string_view l : exporting::splitLines(body)) {
    QString text = fromArchiveText(l);
    // The do/while prints an empty body line as one empty line. Longer lines are cut into
    // charsPerLine_ pieces: 200 characters at 80 per line give 80, 80 and 40.
    do {
      line(text.left(charsPerLine_));
      text.remove(0, charsPerLine_);
    } while (!text.isEmpty());
  }
  line(QString());
  line(QString(charsPerLine_, QLatin1Char('-')));
  line(QString());
  *written = true;
  return true;
}

bool MessagePrinter::finish() {
  if (painter_.isActive() && !painter_.end()) {
    error_ = "The printer could not finish the document.";
    return false;
  }
  return true;
}

}  // namespace vn::print
