#pragma once
// CFromToMail: recounts the mails of one person of a Mail database.

#include "store/access/database.h"

namespace vn::import {

/// Result codes of cFromToMail.
namespace mail_counts {
constexpr int kUnchanged = 0;  // the stored counts are right (or NoMail::Keep)
constexpr int kChanged = 2;    // new counts are in the Person buffer; the caller writes it back
constexpr int kNoMail = 3;     // mode 0 only: the person has no mail at all
}  // namespace mail_counts

/// What cFromToMail does for a person with no mail at all.
enum class NoMail {
  Report,     // give kNoMail (mode 0)
  StoreZero,  // store 0 into PER:FROMCOUNT and PER:TOCOUNT and give kChanged (mode 1)
  Keep,       // give kUnchanged (any other mode)
};

/// Counts the mails of person `p` in `mails`: those it sent (walking
/// MAI:FromKey from its alpha key and identifier) and those it received
/// (MAI:ToKey). When both counts are 0, `noMail` decides. Otherwise counts
/// equal to the stored ones give kUnchanged, different ones are stored in
/// `p` and give kChanged (the caller writes it back).
int cFromToMail(store::Table<store::MailRecord>& mails, store::PersonRecord& p, NoMail noMail);

}  // namespace vn::import
