#pragma once
// Small rules of moving imported messages into a database: duplicate text
// match, mail times cut to the minute, person identity strings, the quantum
// of a speed level, and the tables that collect the counts of an import.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vn::import {

/// Two texts match when, without trailing blanks, the shorter is the start of
/// the longer and their lengths differ by less than 20 bytes.
bool textMatch(std::string_view a, std::string_view b);

/// A mail time cut to the whole minute: a time serial that is not a whole
/// minute (time mod 6000 != 0) becomes 6000 * (time div 6000) + 1.
int32_t cutToMinute(int32_t time);

constexpr std::size_t kPersonStringWidth = 100;

/// The identity string of a person: the name without trailing blanks, one
/// blank, the address; upper-cased; cut to 100 characters.
std::string personString(std::string_view name, std::string_view address);

/// Messages handled per tick for speed level 1..7 (setting 30); other levels
/// give the default level 4.
uint32_t quantumForLevel(int level);

/// Counts gathered while moving messages, added to the records afterwards.
struct CountTables {
  struct PersonCounts {
    uint32_t sent = 0, received = 0;
  };
  std::map<uint32_t, PersonCounts> persons;  // PER:PERSONID
  std::map<uint32_t, uint32_t> threads;      // THR:THREADNUMBER
  std::map<uint32_t, uint32_t> sections;     // SEC:SECSYSID

  void addSent(uint32_t person) {
    if (person != 0) ++persons[person].sent;
  }
  void addReceived(uint32_t person) {
    if (person != 0) ++persons[person].received;
  }
  void addThread(uint32_t thread) {
    if (thread != 0) ++threads[thread];
  }
  void addSection(uint32_t section) {
    if (section != 0) ++sections[section];
  }
  void clear() {
    persons.clear();
    threads.clear();
    sections.clear();
  }
};

}  // namespace vn::import
