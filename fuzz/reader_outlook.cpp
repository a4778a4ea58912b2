// Fuzz target: damaged personal folder files through the libpff client and
// the Outlook reader. Random bytes alone never get past a PST's header
// checks, so most inputs damage a real file instead: the first byte picks
// the mode (even: the input itself is the file, at most 1 MiB; odd: one of
// the two test files, bit 1 choosing which, with the rest of the input read
// as 4-byte patches, a 3-byte offset and a byte XORed in there). Every
// offered folder is then read to its end.

#include <fstream>
#include <iterator>

#include "reader_fuzz.h"
#include "readers/outlook/pff_client.h"

namespace {

constexpr std::size_t kMaxInput = 1u << 20;
constexpr std::size_t kMaxPatches = 4096;

std::string LoadBase(const char* name) {
  const std::string path = std::string(VN_TEST_DATA) + "/readers/outlook/" + name;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) std::abort();  // the fixtures belong to the source tree
  return bytes;
}

}  // namespace

// libpff (20180714) leaks a table column definition on some damaged files;
// that is the library's, not ours, and small per file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpff_\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vn;
  if (size == 0 || size > kMaxInput) return 0;
  static const std::string kBase[2] = {LoadBase("sample1.pst"), LoadBase("sample2.pst")};
  std::string file;
  if ((data[0] & 1) == 0) {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  } else {
    file = kBase[(data[0] >> 1) & 1];
    for (std::size_t i = 1, n = 0; i + 4 <= size && n < kMaxPatches; i += 4, ++n) {
      const std::size_t at = (std::size_t(data[i]) << 16 | std::size_t(data[i + 1]) << 8 | data[i + 2]) % file.size();
      file[at] = char(file[at] ^ data[i + 3]);
    }
  }
  const std::string path = fuzz::FuzzDir() + "/input.pst";
  fuzz::WriteBytes(path, file);

  std::string error;
  const auto folders = readers::outlook::ListFileFolders(path, &error);
  if (!folders) return 0;
  readers::MemoryReaderContext context;
  context.importOptions.formatName = "Outlook Mail";
  context.ownerIdentity.mainAddress = "me@example.com";
  context.ownerIdentity.name = "My Mail";
  context.addTarget("My Mail", vn::DatabaseKind::Mail);
  auto reader = readers::outlook::MakeOutlookReader();
  for (const auto& f : *folders)
    readers::RunToEnd(*reader, context, readers::outlook::SourcePath(path, f.path()));
  for (const auto& m : context.messages)
    if (m.text.size() > 64'000) std::abort();
  if (context.read != context.messages.size()) std::abort();
  return 0;
}
