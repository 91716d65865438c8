/*
 * Fills a map from label to text out of spreadsheet files and answers lookups from it. Loading
 * reads the whole file, unpacks it if needed, then scans for row and cell markers instead of
 * building an XML tree; texts are stored with their percent items untouched. A lookup expands
 * those items each time, one level deep, and then masks the result when the test setting is on.
 * Failures inside the expansion travel up as a flag, and the lookup turns them into the
 * placeholder text.
 */
#include "core/string_table.h"

#include <tinyxml.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/zxml.h"

namespace FW51 {

namespace {

constexpr const char* kStringTestSetting = "stringtest";
constexpr const char* kMissingMessage = " ##### : Missing string for label '%s'";
constexpr const char* kNonMatchedMessage = "Non-matched percent (%%) escape found in '%s'";
constexpr const char* kBadContainerMessage = "Unreadable ZXML string file '%s'";

// The two markers of a spreadsheet saved as XML.
constexpr std::string_view kRowMarker = "<Row";
// Neither marker includes the closing '>', so elements that carry attributes match as well.
constexpr std::string_view kCellMarker = "<Data";

// Numbers of more digits than this are out of every argument list's range.
constexpr size_t kMaxArgumentDigits = 9;

// -1 not read yet, else the value of "stringtest".
std::atomic<int> gStringTest{-1};

// Threads that find -1 together each read the setting and store their own answer, so no lock is
// taken.
bool StringTestOn() {
  int on = gStringTest.load();
  if (on < 0) {
    on = TPlatform::GetSettingBool(kStringTestSetting) ? 1 : 0;
    gStringTest.store(on);
  }
  return on == 1;
}

// Every character but the space becomes one 'x'.
str MaskText(const str& text) {
  std::string masked;
  int length = text.Length();
  // Counts characters, not bytes: an accented letter of two UTF-8 bytes gives one 'x'.
  for (int i = 0; i < length; ++i) masked.push_back(text.GetChar(i) == ' ' ? ' ' : 'x');
  return str(masked.c_str());
}

// Reaches TinyXML's own character and entity reading, so that cells decode as TinyXML would.
class TTinyXmlCellReader : private TiXmlBase {
 public:
  static std::string Decode(std::string_view raw) {
    // TinyXML may step up to three bytes past the end inside a broken UTF-8 sequence.
    std::string padded(raw);
    padded.append(8, '\0');
    std::string out;
    const char* p = padded.c_str();
    const char* end = p + raw.size();
    while (p != nullptr && p < end && *p != 0) {
      char value[4] = {0, 0, 0, 0};
      int length = 0;
      p = GetChar(p, value, &length, TIXML_ENCODING_UTF8);
      // Zero bytes are dropped, so the padding cannot enter the text when a sequence is cut short
      // at the end of the cell.
      for (int i = 0; i < length && i < 4; ++i) {
        if (value[i] != 0) out.push_back(value[i]);
      }
    }
    return out;
  }
};

// The text of the cell whose marker starts at cell: from the first '>' after the marker to the
// next '<' (or the end of the row). npos in next when the cell has no '>' in the row.
std::string_view CellText(std::string_view row, size_t cell, size_t& next) {
  size_t open = row.find('>', cell + kCellMarker.size());
  if (open == std::string_view::npos) {
    next = std::string_view::npos;
    return {};
  }
  size_t close = row.find('<', open + 1);
  // Any '<' ends the cell, not just its closing tag, so text after inline formatting is left out.
  next = close == std::string_view::npos ? row.size() : close;
  return row.substr(open + 1, next - open - 1);
}

bool IsAllDigits(std::string_view name) {
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return !name.empty();
}

}  // namespace

void TStringTable::ForgetStringTestSetting() { gStringTest.store(-1); }

str TStringTable::GetStoredText(const str& label) const {
  auto it = mEntries.find(label);
  return it == mEntries.end() ? str() : it->second;
}

bool TStringTable::Load(const str& path) {
  TFile* file = FileOpen(path, kFileModeRead);
  if (file == nullptr) return false;
  FileSeek(file, 0, kSeekFromEnd);
  int length = FileTell(file);
  FileSeek(file, 0, kSeekFromStart);
  std::string bytes(static_cast<size_t>(length > 0 ? length : 0), '\0');
  int got = FileRead(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  FileClose(file);
  // A short or failed read leaves just the bytes that arrived, not the zero fill behind them.
  bytes.resize(static_cast<size_t>(got > 0 ? got : 0));

  if (IsZxml(bytes.data(), bytes.size())) {
    std::string text;
    // On failure the entries already in the table stay as they were.
    if (!UnpackZxml(bytes.data(), bytes.size(), text)) {
      TSystem::DebugOut(str::Format(kBadContainerMessage, path.c_str()));
      return false;
    }
    bytes = std::move(text);
  }
  // The text ends at its first NUL.
  std::string_view text(bytes.c_str());

  size_t row = text.find(kRowMarker);
  while (row != std::string_view::npos) {
    size_t nextRow = text.find(kRowMarker, row + kRowMarker.size());
    std::string_view cells = text.substr(
        row, nextRow == std::string_view::npos ? std::string_view::npos : nextRow - row);
    // Must come before the checks below: their continue would otherwise look at the same row for
    // ever.
    row = nextRow;

    size_t labelCell = cells.find(kCellMarker);
    if (labelCell == std::string_view::npos) continue;
    size_t afterLabel = 0;
    std::string_view label = CellText(cells, labelCell, afterLabel);
    if (afterLabel == std::string_view::npos) continue;
    std::string_view value;
    size_t textCell = cells.find(kCellMarker, afterLabel);
    if (textCell != std::string_view::npos) {
      size_t afterText = 0;
      value = CellText(cells, textCell, afterText);
    }
    // A row without a second cell still stores its label, with an empty text. A repeated label
    // takes the last row's text.
    mEntries[str(TTinyXmlCellReader::Decode(label).c_str())] =
        str(TTinyXmlCellReader::Decode(value).c_str());
  }
  return true;
}

bool TStringTable::ClearAndLoad(const str& path) {
  // Happens before the file is opened, so a failed load leaves the table empty.
  mEntries.clear();
  return Load(path);
}

str TStringTable::GetString(const str& label, const str& a1, const str& a2, const str& a3,
                            const str& a4, const str& a5) {
  const str arguments[] = {a1, a2, a3, a4, a5};
  // The count is 5 even when fewer are given, so "%3%" may expand to nothing, while "%6%" is out
  // of range and fails the lookup.
  return GetStringN(label, 5, arguments);
}

str TStringTable::GetStringN(const str& label, int count, const str* arguments) {
  auto it = mEntries.find(label);
  if (it != mEntries.end()) {
    bool ok = true;
    str text = Expand(it->second, count, arguments, &ok);
    // Masking follows expansion, so inserted arguments are masked too.
    if (ok) return StringTestOn() ? MaskText(text) : text;
  }
  if (!mQuiet) TSystem::DebugOut(str::Format(kMissingMessage, label.c_str()));
  return str(kMissingText);
}

bool TStringTable::ExpandItem(const str& name, int count, const str* arguments, bool strictCount,
                              str& out) const {
  std::string_view text(name.c_str());
  if (text.empty()) {
    out = "%";
    return true;
  }
  if (!IsAllDigits(text)) {
    auto it = mEntries.find(name);
    if (it == mEntries.end()) return false;
    // Inserted as stored and not expanded again, so labels that name each other cannot recurse.
    out = it->second;
    return true;
  }
  // Nine digits still fit an int; longer numbers become 0, which the range check below rejects.
  int number = text.size() > kMaxArgumentDigits ? 0 : name.ToInt();
  if (number < 1 || number > count) {
    // Out of range: a failure when the caller checks, else simply nothing.
    out = str();
    return !strictCount;
  }
  const str& argument = arguments[number - 1];
  std::string_view value(argument.c_str());
  if (!value.starts_with('%')) {
    out = argument;
    return true;
  }
  if (value.size() == 2) {
    out = "%";
    return value[1] == '%';
  }
  if (value.size() < 3 || !value.ends_with('%')) return false;
  // The name inside an argument is looked up as a label even when it is all digits: the argument
  // "%1%" means label "1", not the first argument.
  auto it = mEntries.find(str(std::string(value.substr(1, value.size() - 2)).c_str()));
  if (it == mEntries.end()) return false;
  out = it->second;
  return true;
}

str TStringTable::Expand(const str& text, int count, const str* arguments, bool* ok) const {
  if (arguments == nullptr || count < 0) count = 0;
  std::string_view in(text.c_str());
  std::string result;
  bool allOk = true;
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '%') {
      result.push_back(in[i++]);
      continue;
    }
    size_t close = in.find('%', i + 1);
    std::string_view name;
    if (close == std::string_view::npos) {
      TSystem::DebugOut(str::Format(kNonMatchedMessage, text.c_str()));
      // For "ends in %" the name is empty and gives back the percent sign. For "100% sure" the
      // name is " sure", which fails unless such a label exists.
      name = in.substr(i + 1);
      ++i;  // the rest is copied as it stands
    } else {
      name = in.substr(i + 1, close - i - 1);
      i = close + 1;
    }
    str item;
    if (ExpandItem(str(std::string(name).c_str()), count, arguments, ok != nullptr, item)) {
      result.append(item.c_str());
    } else {
      allOk = false;
    }
  }
  // The flag is cleared but never set, so the caller must start it at true.
  if (ok != nullptr && !allOk) *ok = false;
  return str(result.c_str());
}

}  // namespace FW51
