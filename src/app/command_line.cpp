#include "app/command_line.h"

namespace vn::app {

std::string usageText() {
  return "Usage: vrnolt [--data DIR] [Qt options]\n"
         "Varnolt: archive, browse and search the messages that mail programs, newsreaders and\n"
         "online-service clients have left on disk.\n"
         "\n"
         "Options:\n"
         "  --data DIR     use the archive in DIR (default: $VARNOLT_HOME, else\n"
         "                 $XDG_DATA_HOME/varnolt, that is ~/.local/share/varnolt)\n"
         "  -h, --help     print this help and exit\n"
         "  -V, --version  print the version and exit\n"
         "\n"
         "The standard Qt options (-platform, -style, -geometry...) are accepted as well.\n"
         "The command-line companion vrnolt-cli imports, lists and searches without windows.\n";
}

std::optional<std::string> informationRequest(const std::vector<std::string>& arguments) {
  // The value of --data is a directory, never an option of ours.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--data") {
      ++i;
      continue;
    }
    if (a == "--") break;
    if (a == "-h" || a == "--help" || a == "-help") return usageText();
    if (a == "-V" || a == "--version" || a == "-version") return std::string("vrnolt ") + VN_VERSION + "\n";
  }
  return std::nullopt;
}

}  // namespace vn::app
