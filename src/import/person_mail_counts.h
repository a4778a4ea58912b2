#pragma once
// CFromToMail: recounts the mails of one person of a Mail database.

#include "store/access/archive.h"

namespace vn::import {

/// Result codes of cFromToMail.
namespace mail_counts {
constexpr int kUnchanged = 0;  // the stored counts are right (or mode 1/0 rules below)
constexpr int kChanged = 2;    // new counts are in the Person buffer; the caller writes it back
constexpr int kNoMail = 3;     // mode 0 only: the person has no mail at all
}  // namespace mail_counts

/// Counts the mails of the person in the Person record buffer: those it sent
/// (walking MAI:FromKey from its alpha key and identifier) and those it
/// received (MAI:ToKey). When both counts are 0, mode 0 gives kNoMail, mode 1
/// stores 0 into PER:FROMCOUNT and PER:TOCOUNT and gives kChanged, other modes
/// give kUnchanged. Otherwise counts equal to the stored ones give kUnchanged,
/// different ones are stored in the buffer and give kChanged. The Mail file
/// must be open.
int cFromToMail(store::Archive& a, int mode);

}  // namespace vn::import
