#pragma once
// The page the frame shows in place of its empty desk while the archive has
// no database yet: what the program does, and the first steps as buttons.
// The page only says what the user chose; the frame opens the dialogs.

#include <QWidget>

class QPushButton;

namespace vn::app {

class StartPage : public QWidget {
  Q_OBJECT
 public:
  explicit StartPage(QWidget* parent = nullptr);

  QPushButton* addMailButton() const { return addMail_; }
  QPushButton* addForumButton() const { return addForum_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* helpButton() const { return help_; }

 signals:
  void addMailDatabase();
  void addForumDatabase();
  void importMessages();
  void openHelp();

 private:
  QPushButton* addMail_;
  QPushButton* addForum_;
  QPushButton* import_;
  QPushButton* help_;
};

}  // namespace vn::app
