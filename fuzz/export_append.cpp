// The export writers that read what is already in the file they append to:
// a dBase III table (its header, field list and message numbers) and an
// Eudora mailbox without a table of contents (its separator lines) or with
// a damaged one. Whatever the file holds, appending must neither crash nor
// touch the file when it is refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/message_writer.h"

using namespace vn::exporting;
using vn::DatabaseKind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  ExportMessage m;
  m.kind = DatabaseKind::Mail;
  m.number = 250001;
  m.subject = "Subject";
  m.from = {"Jane Doe", "jane@example.org"};
  m.date = 73000;
  m.time = 100;
  m.text = "Text\r\n";

  // The first byte chooses which part of the input is the table and which
  // the memo file or the table of contents.
  const std::size_t cut = size ? data[0] * size / 256 : 0;
  {
    MemoryFiles files;
    files.files["/d/Mail.DBF"] = input.substr(0, cut);
    files.files["/d/Mail.DBT"] = input.substr(cut);
    auto w = makeWriter(ExportFormat::DBase, DatabaseKind::Mail, {"/d/Mail.DBF", "", true}, {}, files);
    bool written = false;
    if (w->start() && w->write(m, &written)) w->finish();
    else if (files.files["/d/Mail.DBF"] != input.substr(0, cut)) __builtin_trap();
  }
  {
    MemoryFiles files;
    files.files["/d/In.MBX"] = input.substr(cut);
    if (data && size && (data[0] & 1)) files.files["/d/In.toc"] = input.substr(0, cut);
    auto w = makeWriter(ExportFormat::Eudora, DatabaseKind::Mail, {"/d/In.MBX", "/d/Out.MBX", true}, {}, files);
    bool written = false;
    if (w->start() && w->write(m, &written)) w->finish();
  }
  return 0;
}
