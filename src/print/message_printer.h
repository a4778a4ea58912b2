#pragma once
// Printing of exported messages: the print layout (the labelled header
// fields of the message's kind, then its text) painted page by page on any
// paged device: a QPrinter chosen in the print dialog, or a QPdfWriter for
// a PDF file. It is the export run's sink in print mode, so printing walks
// the same sets, date range and stop as every export.
//
// Text lines are wrapped as the export options say and, so that nothing
// runs off the paper, cut again at the width of the page. A message starts
// a new page when its header would not fit on the current one.

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

#include "export/message_writer.h"

namespace vn::print {

class MessagePrinter : public exporting::MessageWriter {
 public:
  /// Paints on `device`, which must outlive the printer. `title` is shown
  /// at the top of every page (the database's description).
  MessagePrinter(QPagedPaintDevice& device, exporting::TextOptions options, QString title);
  ~MessagePrinter() override;

  bool start() override;
  bool write(const exporting::ExportMessage& m, bool* written) override;
  bool finish() override;

  int pages() const { return page_; }

 private:
  void newPage();
  void line(const QString& text, bool bold = false);
  int linesLeft() const;

  QPagedPaintDevice& device_;
  exporting::TextOptions options_;
  QString title_;
  QPainter painter_;
  QFont plain_, bold_;
  int lineHeight_ = 0;
  int charsPerLine_ = 80;
  int y_ = 0;
  int page_ = 0;
  bool started_ = false;
};

/// Text of the archive (Windows-1252 bytes) as a QString.
QString fromArchiveText(std::string_view s);

}  // namespace vn::print
