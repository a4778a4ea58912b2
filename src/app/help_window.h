#pragma once
// The help window: shows the program's HTML help pages, shipped as Qt
// resources under :/help. Topics keep their names ("~Support_and_future_updates");
// a topic is the page of that name with ".html" appended.

#include <QWidget>

class QTextBrowser;

namespace vn::app {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  /// Shows `topic`; an empty topic shows the contents page. False when the
  /// topic has no page (the contents page is shown instead).
  bool showTopic(const QString& topic);
  /// The resource path of a topic's page.
  static QString pagePath(const QString& topic);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace vn::app
