#include "app/start_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vn::app {

namespace {

constexpr const char* kIntro =
    "<h2>Welcome to Varnolt</h2>"
    "<p>Varnolt keeps the messages that mail programs, newsreaders and online-service clients have left on "
    "disk in one archive, and lets you browse, search, classify and export them.</p>"
    "<p>The archive has no database yet. Messages are filed into databases: a <b>Mail database</b> for "
    "your own mail (it knows your addresses, so it can tell sent from received), <b>Forum databases</b> "
    "for forum messages, and one Newsgroup database per newsgroup, which the import creates by itself.</p>"
    "<p>Start with a database, or go straight to the import: it offers to add a Mail database on its "
    "last page.</p>";

}  // namespace

StartPage::StartPage(QWidget* parent)
    : QWidget(parent),
      addMail_(new QPushButton("Add a M&ail database...", this)),
      addForum_(new QPushButton("Add a F&orum database...", this)),
      import_(new QPushButton("Import messa&ges...", this)),
      help_(new QPushButton("Open the h&elp", this)) {
  setObjectName("StartPage");
  auto* intro = new QLabel(QString::fromLatin1(kIntro), this);
  intro->setWordWrap(true);
  intro->setTextFormat(Qt::RichText);
  auto* buttons = new QGridLayout;
  buttons->addWidget(addMail_, 0, 0);
  buttons->addWidget(addForum_, 0, 1);
  buttons->addWidget(import_, 1, 0);
  buttons->addWidget(help_, 1, 1);
  auto* column = new QWidget(this);
  column->setMaximumWidth(640);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->addWidget(intro);
  columnLayout->addLayout(buttons);
  // Centred by stretches, not by alignment, so the wrapped text gets the
  // height it needs for the column's width.
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(column, 4);
  centred->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addLayout(centred);
  layout->addStretch(2);
  connect(addMail_, &QPushButton::clicked, this, &StartPage::addMailDatabase);
  connect(addForum_, &QPushButton::clicked, this, &StartPage::addForumDatabase);
  connect(import_, &QPushButton::clicked, this, &StartPage::importMessages);
  connect(help_, &QPushButton::clicked, this, &StartPage::openHelp);
}

}  // namespace vn::app
