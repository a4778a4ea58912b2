/*
 * Stands in for the address source by keeping persons, messages and topic links in public
 * containers that a test fills directly. readPersons and readDateRange page through their rows
 * with a caller-held cursor in *pos, return at most max rows per call and set *done once the
 * cursor reaches the end. readDateRange rebuilds its filtered, newest-first list on every call, so
 * the cursor stays valid only while messages is unchanged. failPersonsAt makes readPersons fail
 * from a chosen call on.
 */
#pragma once
// The in-memory twin of exporting::AddressSource for tests: persons in file
// order, messages with their date and parties, and topic links.

#include <algorithm>
#include <map>
#include <vector>

#include "export/address_export.h"
#include "store/engine/engine.h"

namespace vn::test {

class MemoryAddressSource : public exporting::AddressSource {
 public:
  std::vector<exporting::AddressPerson> persons;
  std::map<uint32_t, exporting::MessageParties> messages;       // by message identifier
  std::map<uint32_t, std::vector<uint32_t>> topicLinks;         // topic -> messages
  int failPersonsAt = -1;  // readPersons fails from this call on (-1: never)

  uint64_t personCount() override { return persons.size(); }
  int readPersons(int64_t* pos, std::size_t max, std::vector<exporting::AddressPerson>* out, bool* done) override {
    // calls_ is only counted while failPersonsAt is set. With failPersonsAt 1, the first call
    // succeeds and that call and every later one fails.
    if (failPersonsAt >= 0 && calls_++ >= failPersonsAt) return store::err::kDriverError;
    out->clear();
    while (*pos < static_cast<int64_t>(persons.size()) && out->size() < max) out->push_back(persons[(*pos)++]);
    *done = *pos >= static_cast<int64_t>(persons.size());
    return 0;
  }
  int readDateRange(int32_t from, int32_t to, int64_t* pos, std::size_t max,
                    std::vector<exporting::MessageParties>* out, bool* done) override {
    // Date key order: newest first.
    std::vector<exporting::MessageParties> all;
    // The inclusive range is filtered anew on each call, so *pos indexes this filtered, sorted
    // list.
    for (const auto& [id, m] : messages)
      if (m.date >= from && m.date <= to) all.push_back(m);
    // stable_sort keeps messages of equal date in ascending identifier order, as the map yields
    // them.
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.date > b.date; });
    out->clear();
    while (*pos < static_cast<int64_t>(all.size()) && out->size() < max) out->push_back(all[(*pos)++]);
    *done = *pos >= static_cast<int64_t>(all.size());
    return 0;
  }
  int messagesOfTopic(uint32_t topic, std::vector<uint32_t>* out) override {
    auto it = topicLinks.find(topic);
    *out = it == topicLinks.end() ? std::vector<uint32_t>{} : it->second;
    return 0;
  }
  int partiesOf(uint32_t message, exporting::MessageParties* out) override {
    auto it = messages.find(message);
    if (it == messages.end()) return store::err::kRecordNotFound;
    *out = it->second;
    return 0;
  }
  std::string errorText() const override { return "test fault"; }

 private:
  int calls_ = 0;
};

}  // namespace vn::test
