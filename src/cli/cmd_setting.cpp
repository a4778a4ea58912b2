// vrnolt-cli setting get N | setting set N VALUE: reads or changes one
// setting of the control file. Fonts (33 to 36) are shown and given as
// "NAME,SIZE"; paths and the word-index directory as text.

#include <cstdio>
#include <initializer_list>

#include "cli/cli_channel.h"
#include "store/access/access.h"
#include "store/settings/settings.h"

namespace vn::cli {

namespace {

using store::SettingGroup;

// Prints the reason and the usage line to stderr and returns kBadArguments, so a caller can fail
// with a single `return usage(...)`.
int usage(const char* why) {
  std::fprintf(stderr, "vrnolt-cli: %s\nusage: setting get N | setting set N VALUE\n", why);
  return kBadArguments;
}

// Settings whose values form a closed set (0 always stands for the default).
bool allowed(int setting, long long v) {
  // A value passes when it equals one of the listed values or is 0. For example, for setting 13
  // the values 3 and 0 pass and 2 fails.
  auto oneOf = [v](std::initializer_list<long long> l) {
    for (long long x : l)
      if (x == v) return true;
    return v == 0;
  };
  // Only settings 10, 13, 66 and 26 to 30 have their own rules. Every other number accepts any
  // value that fits an int32_t, so the later cast in set() keeps that value unchanged.
  switch (setting) {
    case 10:
      return oneOf({2, 6, 10, 17});
    case 13:
      return oneOf({1, 3, 7});
    case 66:
      return oneOf({1, 5, 9});
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
      return v >= 0 && v <= 7;
    default:
      return v >= INT32_MIN && v <= INT32_MAX;
  }
}

// Asks store::settingGroup which group n belongs to, then reads the setting with that group's
// store call and prints one line to stdout. A number with no group falls through to the usage
// message.
int get(store::Archive& a, int n) {
  int32_t v = 0;
  std::string text;
  uint8_t b = 0;
  switch (store::settingGroup(n)) {
    case SettingGroup::General:
      store::konfig(a, store::konfig_op::kGetGeneral, n, &v);
      std::printf("%d\n", v);
      return kOk;
    case SettingGroup::Display:
      store::konfig(a, store::konfig_op::kGetDisplay, n, &v, &text);
      // Display settings 33 to 36 come back as a name in text and a size in v. They are printed as
      // "NAME,SIZE", the same form that set() parses.
      if (n >= 33 && n <= 36)
        std::printf("%s,%d\n", text.c_str(), v);
      else
        std::printf("%d\n", v);
      return kOk;
    case SettingGroup::ImportDir:
      store::konfig(a, store::konfig_op::kGetImportDir, n, nullptr, &text);
      std::printf("%s\n", text.c_str());
      return kOk;
    case SettingGroup::Path:
      store::autoPath(a, 3, n, &text);
      std::printf("%s\n", text.c_str());
      return kOk;
    case SettingGroup::WordIndex:
      // One call fills text, b and v, and only the field that this setting uses is printed: text
      // for 44, v for 50 and the byte b for every other word-index setting.
      store::wsVars(a, store::wsvars_op::kGet, n, &text, &b, &v);
      if (n == 44)
        std::printf("%s\n", text.c_str());
      else if (n == 50)
        std::printf("%d\n", v);
      else
        std::printf("%u\n", b);
      return kOk;
    case SettingGroup::None:
      break;
  }
  // Reached only for SettingGroup::None. The temporary string lives until usage() returns, so its
  // c_str() stays valid while it is printed.
  return usage(("there is no setting " + std::to_string(n)).c_str());
}

// Checks value against the setting's group, converts it and writes it with that group's store
// call. Display and import-directory values take a set call and then a save call, and the save
// runs only if the set succeeded.
int set(store::Archive& a, int n, const std::string& value) {
  const SettingGroup group = store::settingGroup(n);
  if (group == SettingGroup::None) return usage(("there is no setting " + std::to_string(n)).c_str());
  // Setting 44 belongs to the word-index group but takes text, so it skips the numeric checks
  // below.
  const bool textual = group == SettingGroup::ImportDir || group == SettingGroup::Path || n == 44;
  const bool font = n >= 33 && n <= 36;
  long long number = 0;
  std::string text = value;
  if (font) {
    // The split is at the last comma, so a font name may itself contain commas. For example,
    // "Courier New,12" gives the text "Courier New" and the size 12, and the size must lie between
    // 0 and 200.
    const auto comma = value.rfind(',');
    if (comma == std::string::npos || !parseNumber(value.substr(comma + 1), &number) || number < 0 ||
        number > 200)
      return usage("a font is given as NAME,SIZE");
    text = value.substr(0, comma);
  } else if (!textual) {
    if (!parseNumber(value, &number) || !allowed(n, number))
      return usage(("'" + value + "' is not a value of setting " + std::to_string(n)).c_str());
    // Word-index settings other than 50 are read back from the byte b, so they are limited to 0 to
    // 255 before the cast below.
    if (group == SettingGroup::WordIndex && n != 50 && (number < 0 || number > 255))
      return usage("this setting takes a value from 0 to 255");
  } else if (group == SettingGroup::Path && (value.empty() || value.front() != '/')) {
    return usage("a path must be absolute");
  }

  // Both forms are filled in every case, and each store call uses the one it needs. For text
  // settings number stays 0.
  int32_t v = static_cast<int32_t>(number);
  uint8_t b = static_cast<uint8_t>(number);
  bool ok = false;
  switch (group) {
    case SettingGroup::General:
      ok = store::setGeneralSetting(a, n, v);
      break;
    case SettingGroup::Display:
      ok = store::konfig(a, store::konfig_op::kSetDisplay, n, &v, &text) &&
           store::konfig(a, store::konfig_op::kSaveDisplay, n, nullptr);
      break;
    case SettingGroup::ImportDir:
      ok = store::konfig(a, store::konfig_op::kSetImportDir, n, nullptr, &text) &&
           store::konfig(a, store::konfig_op::kSaveImportDir, n, nullptr);
      break;
    case SettingGroup::Path:
      // Setting 18 goes through store::newPath. Any other path is first passed to store::existPath
      // with PathCheck::Create, whose result is not used, and then both autoPath calls must
      // succeed.
      if (n == 18) {
        ok = store::newPath(a, 1, text);
      } else {
        store::existPath(a, store::PathCheck::Create, text, {}, true);
        ok = store::autoPath(a, 2, n, &text) && store::autoPath(a, 4, n, nullptr);
      }
      break;
    case SettingGroup::WordIndex:
      // When the text for 44 is empty it goes to wsVars instead of newPath. The absolute-path
      // check is made here because the Path check above does not cover this group.
      if (n == 44 && !text.empty()) {
        if (text.front() != '/') return usage("a path must be absolute");
        ok = store::newPath(a, 2, text);
      } else {
        ok = store::wsVars(a, store::wsvars_op::kSet, n, &text, &b, &v) &&
             store::wsVars(a, store::wsvars_op::kSave, n);
      }
      break;
    case SettingGroup::None:
      break;
  }
  return ok ? kOk : kFailed;
}

int run(const Invocation& inv) {
  const auto& args = inv.args;
  // All argument checks run before the session is opened, so bad input never opens the archive. N
  // is kept between 0 and 1000 before it is cast to int.
  if (args.empty() || (args[0] != "get" && args[0] != "set")) return usage("get or set expected");
  const bool isGet = args[0] == "get";
  if (args.size() != (isGet ? 2u : 3u)) return usage("wrong number of arguments");
  long long n = 0;
  if (!parseNumber(args[1], &n) || n < 0 || n > 1000) return usage("N must be a setting number");
  Session s;
  if (!openSession(inv, true, &s, true)) return kFailed;
  return isGet ? get(*s.archive, static_cast<int>(n)) : set(*s.archive, static_cast<int>(n), args[2]);
}

const CommandRegistration reg{{"setting", "get N | set N VALUE: read or change a setting", run,
                               "usage: vrnolt-cli setting get N | vrnolt-cli setting set N VALUE\n"}};

}  // namespace

}  // namespace vn::cli
