#pragma once
// text/enriched to plain text.

#include <string>

namespace vn::readers {

/// Converts text/enriched to plain text in place: commands are dropped, the
/// text between <param> and </param> disappears, "<<" starts a literal that
/// runs to the next ">" (so "<<x>" gives "<x>"), line breaks stay as they are.
/// A "<" that never closes is plain text. At most 64,000 bytes result.
void EnrichedToText(std::string& text);

}  // namespace vn::readers
