#pragma once
// The header layouts of the text export formats, the report layout that
// printing and the clipboard use, and the whole text of one exported
// message. Every line a layout returns is without its line end; the
// writers end each with "\r\n".

#include <string>
#include <utility>
#include <vector>

#include "export/export_formats.h"
#include "export/export_message.h"
#include "export/export_text.h"

namespace vn::exporting {

/// The header lines of `m` in a text format (TAPCIS, OzWin II, Eudora,
/// Generic Mail Type 1 and 2, Unix News). Mail layouts follow m.outbox.
std::vector<std::string> headerLines(ExportFormat f, const ExportMessage& m);

/// The report header of `m` (printing and the clipboard).
std::vector<std::string> reportLines(const ExportMessage& m);

/// The labelled fields of the print layout, in print order.
std::vector<std::pair<std::string, std::string>> printFields(const ExportMessage& m);

/// One message in a text format: its header lines, an empty line and its
/// text, every line ended by "\r\n", then an empty line that parts it from
/// the next. "Convert ANSI to ASCII" applies to header and text.
std::string formatMessage(ExportFormat f, const ExportMessage& m, const TextOptions& o);

/// What "Copy to Clip-board" puts on the clipboard for `m`.
std::string clipboardText(const ExportMessage& m, const TextOptions& o);

}  // namespace vn::exporting
