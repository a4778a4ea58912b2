/*
 * Builds, adjusts and converts the four character tables. defaults() fills them entry by entry,
 * the for-methods return altered copies, and serialize/deserialize map them to and from one
 * 1,024-byte run.
 */
#include "wordindex/char_tables.h"

#include <cstring>

namespace vn::wordindex {

namespace {

// Both bounds are included.
void mark(CharTable& t, int from, int to, uint8_t value = 1) {
  for (int c = from; c <= to; ++c) t[c] = value;
}

}  // namespace

CharTables CharTables::defaults() {
  CharTables t;

  mark(t.startWord, 0, 47);
  mark(t.startWord, 58, 64);
  for (int c : {91, 93, 95, 96, 123, 124, 125, 126, 133, 134, 135, 160, 180}) t.startWord[c] = 1;
  mark(t.startWord, 145, 148);

  mark(t.inWord, 0, 45);
  t.inWord[47] = 1;
  mark(t.inWord, 59, 64);
  for (int c : {91, 93, 96, 123, 124, 125, 133, 134, 135, 160, 180}) t.inWord[c] = 1;

  // endWord starts as a copy of inWord, so any character barred inside a word is also barred at
  // its end; it then gains its own entries.
  t.endWord = t.inWord;
  for (int c : {46, 58, 95, 126}) t.endWord[c] = 1;
  mark(t.endWord, 145, 148);

  // isJunk takes classes 1, 3 and 2 as the header defines them; the rest stay 0.
  mark(t.isJunk, 48, 57, 1);
  for (int c : {43, 45, 46}) t.isJunk[c] = 1;
  mark(t.isJunk, 65, 70, 3);
  t.isJunk[72] = 3;
  for (int c : {58, 77, 80, 88, 91, 93, 135, 160, 163, 180}) t.isJunk[c] = 2;
  return t;
}

CharTables CharTables::forIndexing() const {
  CharTables t = *this;
  t.startWord['^'] = 1;
  return t;
}

CharTables CharTables::forQuery() const {
  CharTables t = *this;
  // A zero entry allows a character, so clearing these entries makes both characters word
  // characters; isJunk is unchanged.
  for (unsigned char c : {'?', '*'}) {
    t.startWord[c] = 0;
    t.inWord[c] = 0;
    t.endWord[c] = 0;
  }
  return t;
}

std::string CharTables::serialize() const {
  std::string out(1024, '\0');
  std::memcpy(out.data(), isJunk.data(), 256);
  std::memcpy(out.data() + 256, startWord.data(), 256);
  std::memcpy(out.data() + 512, inWord.data(), 256);
  std::memcpy(out.data() + 768, endWord.data(), 256);
  return out;
}

bool CharTables::deserialize(std::span<const char> bytes) {
  // A wrong size returns false and leaves the tables unchanged.
  if (bytes.size() != 1024) return false;
  std::memcpy(isJunk.data(), bytes.data(), 256);
  std::memcpy(startWord.data(), bytes.data() + 256, 256);
  std::memcpy(inWord.data(), bytes.data() + 512, 256);
  std::memcpy(endWord.data(), bytes.data() + 768, 256);
  return true;
}

}  // namespace vn::wordindex
