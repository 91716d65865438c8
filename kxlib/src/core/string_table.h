#pragma once
// The string table: every text the game shows, looked up by label. Texts come from string files
// (spreadsheets saved as XML, one row per string: label in the first cell, text in the second;
// plain or in the ZXML container). A lookup fills in numbered arguments ("%1%") and other labels
// ("%label%"); "%%" is a percent sign. With the setting "stringtest" on, every text comes back
// masked as runs of 'x' so that untranslated or overflowing texts stand out.
#include <map>

#include "core/str.h"

namespace FW51 {

class TStringTable {
 public:
  // What a failed lookup answers.
  static constexpr const char* kMissingText = "#####";

  TStringTable() = default;

  // Adds the rows of one string file, replacing the texts of labels already held. False when the
  // file cannot be opened or its ZXML container cannot be unpacked.
  bool Load(const str& path);
  // Empties the table, then Load.
  bool ClearAndLoad(const str& path);

  // The expanded text of the label with up to five arguments (those not given are empty);
  // "#####", traced unless quiet, when the label is missing or its expansion fails.
  str GetString(const str& label, const str& a1 = str(), const str& a2 = str(),
                const str& a3 = str(), const str& a4 = str(), const str& a5 = str());
  // The same with count arguments.
  str GetStringN(const str& label, int count, const str* arguments);
  // The expansion alone, label references resolved in this table. A failure (an argument number
  // outside 1..count, a missing label) inserts nothing and clears ok when given.
  str Expand(const str& text, int count, const str* arguments, bool* ok = nullptr) const;

  void SetQuiet(bool quiet) { mQuiet = quiet; }
  bool IsQuiet() const { return mQuiet; }
  // Whether the table holds the label, and its stored text ("" when not).
  bool HasString(const str& label) const { return mEntries.count(label) != 0; }
  str GetStoredText(const str& label) const;
  size_t GetCount() const { return mEntries.size(); }

  // "stringtest" is read at the first successful lookup of the process and then kept; this makes
  // the next lookup read it again (for a settings reload).
  static void ForgetStringTestSetting();

 private:
  // Resolves one "%name%" item (the name without its percent signs) into out; false on failure.
  bool ExpandItem(const str& name, int count, const str* arguments, bool strictCount,
                  str& out) const;

  std::map<str, str> mEntries;
  bool mQuiet = false;
};

}  // namespace FW51
