#pragma once
// Where the installation lives: `--data DIR` on the command line, else
// $VARNOLT_HOME, else $XDG_DATA_HOME/varnolt (~/.local/share/varnolt).

#include <QStringList>
#include <string>

namespace vn::app {

/// The data root for these program arguments and the environment. Relative
/// directories are made absolute; the directory is not created here.
std::string dataRoot(const QStringList& arguments);

}  // namespace vn::app
