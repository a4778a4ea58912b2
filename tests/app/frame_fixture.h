#pragma once
// Shared set-up of the frame tests: a frame over a fresh session with a
// recording user channel, and a plain registered window standing in for
// every thread name of the command table, so that menu state can be checked
// independently of which windows exist yet.

#include <QString>

#include "app/frame_commands.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/thread_window.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

/// An installation in a temporary directory, without a record store, and
/// the session over it: enough for the frame's state and routing.
struct FrameArchive {
  vn::test::TempDir dir;
  vn::test::RecordingChannel channel;
  vn::store::Archive archive{channel, vn::store::EngineFactory{}, dir.path()};
  vn::app::Session session{archive};
};

namespace vn::test {

/// The group a stand-in window registers in, as the real windows do.
inline QString groupOf(const QString& thread) {
  static const QStringList importGroup{"ImportMeny",  "MergeMeny", "RedirectMeny",
                                       "RebuildMeny", "SearchWz",  "BrowseBatch",
                                       "BrowseTasks", "AutoIndex", "PurgeMess"};
  static const QStringList findGroup{"FindDialog"};
  if (importGroup.contains(thread)) return vn::app::kImportGroup;
  if (findGroup.contains(thread)) return vn::app::kFindGroup;
  if (thread == "About" || thread == "ShowLog") return {};
  return vn::app::kNotToolsGroup;
}

/// Registers a stand-in window for every thread name the frame can start.
inline void registerStandIns(vn::app::MainWindow& frame) {
  QStringList names{"BrowseMail", "BrowseMsgNmbr", "StartUpWizard", "StartTask"};
  for (const vn::app::Command& c : vn::app::frameCommands())
    if (c.threadName) names << QString::fromLatin1(c.threadName);
  for (const QString& name : names) {
    frame.registerWindow(name, [&frame, name](int) {
      auto* w = new vn::app::ThreadWindow(frame.registry(), groupOf(name), name);
      w->setWindowTitle(name);
      w->resize(200, 120);
      return w;
    });
  }
}

}  // namespace vn::test
