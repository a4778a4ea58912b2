#pragma once
// HTML message bodies to plain text.
//
// Both converters are one linear pass over a text of at most 64,000 bytes
// with fixed buffers taken per call. They know the few tags that shape the
// layout (breaks, paragraphs, lists, definition lists, headings, table rows,
// links, preformatted text, the title), decode character entities (and, in
// AOL fragments, quoted-printable escapes) to Windows-1252 bytes, and drop
// every other tag.
// The result never exceeds 64,000 bytes: text that links, bullets and breaks
// would push beyond that is dropped.

#include <string>

namespace vn::readers {

/// Converts HTML mail to plain text in place. Text before the first tag and
/// after the last one is kept; conversion stops at the first tag after a
/// closing </html>.
void HtmlToText(std::string& text);

/// The converter for the HTML fragments of the AOL formats: text outside tags
/// is kept, "<<" is text (quoted passages), byte 127 and CR LF are line
/// breaks. Texts shorter than 5 bytes stay untouched; a text without any
/// output comes back as its text between tags.
void AolHtmlToText(std::string& text);

}  // namespace vn::readers
