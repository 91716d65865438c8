/*
 * Implements str, a handle on a reference-counted TStringData block of NUL-terminated UTF-8 text
 * that callers index by character. Copies share a block, and edits of existing text first move to
 * a fresh one through MakePrivate, so other holders keep the old text. A null data_ and an empty
 * block both read as empty. The block caches its byte length, its character count (-1 while
 * unknown) and a cursor, the last character-to-byte translation. Code that changes the bytes has
 * to keep these in step.
 */
#include "core/str.h"

#include <strings.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

namespace FW51 {
namespace {

constexpr char kEmptyText[] = "";

// Bytes of one character starting at p (*p != 0): its sequence length, cut at a terminator.
int StepBytes(const char* p) {
  const int n = Utf8SequenceLength(static_cast<unsigned char>(*p));
  // Stopping at the NUL keeps a cut-off sequence from carrying the walk past the end: E2 82 00
  // steps two bytes, not three.
  int k = 1;
  while (k < n && p[k] != 0) ++k;
  return k;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// True when every character start of the forward walk is a non-continuation byte and every
// other byte is a continuation byte, so walking back over lead bytes finds the same starts.
bool AgreesBackwards(const char* text) {
  const char* p = text;
  while (*p != 0) {
    // A stray continuation byte is a character going forward but is skipped going back: 41 80
    // counts as two one way and one the other.
    if (IsContinuation(static_cast<unsigned char>(*p))) return false;
    const int step = StepBytes(p);
    // The opposite mismatch: C3 41 is one forward step, but a backward walk would count both bytes
    // as starts.
    for (int k = 1; k < step; ++k)
      if (!IsContinuation(static_cast<unsigned char>(p[k]))) return false;
    p += step;
  }
  return true;
}

int AsciiLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

// ---- TStringData ----

TStringData* TStringData::FromText(const char* text) {
  // Null text still gets a real block, so the handle has non-null data_ although it reads as
  // empty.
  if (text == nullptr) {
    TStringData* d = WithCapacity(4);
    d->charCount = 0;
    d->byteLength = 0;
    return d;
  }
  const size_t len = strlen(text);
  auto* d = new TStringData;
  d->capacity = static_cast<int32_t>(len + 1);
  d->text = new char[len + 1];
  memcpy(d->text, text, len + 1);
  d->byteLength = static_cast<int32_t>(len);
  // One byte is one character whatever its value. Longer text stays uncounted until CountChars or
  // a walk to the end needs it.
  d->charCount = len <= 1 ? static_cast<int32_t>(len) : -1;
  return d;
}

TStringData* TStringData::FromBytes(const char* bytes, int length) {
  if (bytes == nullptr || length < 0) length = 0;
  // The text ends at an embedded NUL, so the cached byte length always matches strlen.
  const void* nul = length > 0 ? memchr(bytes, 0, static_cast<size_t>(length)) : nullptr;
  // The five bytes a, b, NUL, c, d give length 2, and the rest is dropped.
  if (nul != nullptr) length = static_cast<int>(static_cast<const char*>(nul) - bytes);
  TStringData* d = WithCapacity(length + 1);
  if (length > 0) memcpy(d->text, bytes, static_cast<size_t>(length));
  d->text[length] = 0;
  d->byteLength = length;
  return d;
}

// Capacity includes the terminator, so n bytes of text need n + 1. The minimum of 4 keeps text[0]
// valid for a request of 0.
TStringData* TStringData::WithCapacity(int capacity) {
  auto* d = new TStringData;
  d->capacity = std::max(capacity, 4);
  d->text = new char[static_cast<size_t>(d->capacity)];
  d->text[0] = 0;
  return d;
}

TStringData::~TStringData() { delete[] text; }

// Translates a character index to a byte offset by a short walk from the cursor or the start. With
// the cursor at 10, index 12 goes on from it, index 8 walks back two, and index 4 starts over from
// 0, which is nearer. An index past the end gives the offset of the NUL. Moving the cursor writes
// to the block, so even const reads of a shared block must not run on two threads at once.
int TStringData::CharToByteOffset(int index) {
  if (index <= 0) return 0;
  if (index < cursorChar && index > cursorChar / 2) {
    // The scan covers the whole text, so its answer is kept: -1 is untested, 0 is no and 1 is yes.
    if (walkBack < 0) walkBack = AgreesBackwards(text) ? 1 : 0;
    if (walkBack == 1) {
      int b = cursorByte;
      for (int starts = cursorChar - index; starts > 0;) {
        --b;
        if (!IsContinuation(static_cast<unsigned char>(text[b]))) --starts;
      }
      cursorChar = index;
      cursorByte = b;
      return b;
    }
  }
  int c = 0;
  int b = 0;
  if (index >= cursorChar) {
    c = cursorChar;
    b = cursorByte;
  }
  while (c < index && text[b] != 0) {
    b += StepBytes(text + b);
    ++c;
  }
  if (text[b] == 0) charCount = c;  // walked to the end: the count is now known
  cursorChar = c;
  cursorByte = b;
  return b;
}

// The index is the first character that changed. A cursor at or before it still holds, since the
// bytes in front did not move; one beyond it goes back to the start. The backward check is dropped
// because the new bytes may not pass it.
void TStringData::InvalidateCursor(int index) {
  if (index < cursorChar) {
    cursorChar = 0;
    cursorByte = 0;
  }
  walkBack = -1;
}

int TStringData::CountChars() {
  if (charCount >= 0) return charCount;
  int c = 0;
  // Uses the same step as CharToByteOffset, so counts and offsets agree on malformed text too.
  for (const char* p = text; *p != 0; p += StepBytes(p)) ++c;
  charCount = c;
  return c;
}

int TStringData::GetByteLength() {
  if (byteLength < 0) byteLength = static_cast<int32_t>(strlen(text));
  return byteLength;
}

// ---- construction and lifetime ----

str::str(const char* text) : data_(TStringData::FromText(text)) {}

str::str(const char* bytes, int length) : data_(TStringData::FromBytes(bytes, length)) {}

// Code point 0 and values that Utf8Encode refuses leave the string without data.
str::str(int codepoint) {
  char bytes[4];
  if (codepoint == 0) return;
  const int n = Utf8Encode(codepoint, bytes);
  if (n == 0) return;
  data_ = TStringData::FromBytes(bytes, n);
  data_->charCount = 1;
}

// Takes over the caller's reference without raising the count, so the caller must not release the
// block as well.
str str::Adopt(TStringData* data) noexcept {
  str s;
  s.data_ = data;
  return s;
}

str::str(const str& other) noexcept : data_(other.data_) {
  // Relaxed order is enough, because the other handle already keeps the block alive.
  if (data_ != nullptr) data_->refCount.fetch_add(1, std::memory_order_relaxed);
}

str::str(str&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }

str::~str() { Release(); }

void str::Release() noexcept {
  if (data_ == nullptr) return;
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
  // acquire-release order makes the other holders' earlier accesses happen before the delete.
  if (data_->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete data_;
  data_ = nullptr;
}

str& str::operator=(const str& other) noexcept {
  AssignStr(other);
  return *this;
}

str& str::operator=(str&& other) noexcept {
  // Without this test a self-move would release the text it is meant to keep.
  if (this != &other) {
    Release();
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

str& str::operator=(const char* text) {
  AssignCString(text);
  return *this;
}

void str::AssignStr(const str& other) noexcept {
  if (data_ == other.data_) return;
  // Takes a reference to the new block before the old one is released. That reference then passes
  // to data_, and clearing keep.data_ stops its destructor from giving it back.
  str keep(other);
  Release();
  data_ = keep.data_;
  keep.data_ = nullptr;
}

void str::AssignCString(const char* text) {
  // The text may live in this very buffer, so build the new one before releasing.
  TStringData* fresh = TStringData::FromText(text);
  Release();
  data_ = fresh;
}

void str::AssignBuffer(const char* bytes, int length) {
  TStringData* fresh = TStringData::FromBytes(bytes, length);
  Release();
  data_ = fresh;
}

void str::Reserve(int n) {
  // A large enough block stays as it is even when shared, so Reserve does not make the text
  // private.
  if (data_ == nullptr || data_->capacity < n) Reallocate(n);
}

void str::Reallocate(int n) {
  const int bytes = ByteLength();
  TStringData* fresh = TStringData::WithCapacity(std::max(n, bytes + 1));
  // For a null data_, c_str() is the static empty text, so just its NUL is copied.
  memcpy(fresh->text, c_str(), static_cast<size_t>(bytes) + 1);
  fresh->byteLength = bytes;
  fresh->charCount = data_ != nullptr ? data_->charCount : 0;
  Release();
  data_ = fresh;
}

// Copies even when this is the sole holder, so pointers taken from c_str() before an edit may
// dangle after it. The size is at least the present text plus its NUL, so a small request cannot
// cut it.
void str::MakePrivate(int minCapacity) {
  const int bytes = ByteLength();
  TStringData* fresh = TStringData::WithCapacity(std::max(minCapacity, bytes + 1));
  memcpy(fresh->text, c_str(), static_cast<size_t>(bytes) + 1);
  fresh->byteLength = bytes;
  fresh->charCount = data_ != nullptr ? data_->charCount : 0;
  Release();
  data_ = fresh;
}

// Swaps the buffer inside the block, so it needs a non-null block that MakePrivate has already
// separated from other holders. Cursor and counts stay right because the bytes keep their offsets.
void str::GrowTo(int n) {
  if (data_->capacity >= n) return;
  char* text = new char[static_cast<size_t>(n)];
  memcpy(text, data_->text, static_cast<size_t>(data_->GetByteLength()) + 1);
  delete[] data_->text;
  data_->text = text;
  data_->capacity = n;
}

// ---- queries ----

int str::Length() const { return data_ != nullptr ? data_->CountChars() : 0; }

int str::ByteLength() const { return data_ != nullptr ? data_->GetByteLength() : 0; }

bool str::IsEmpty() const { return data_ == nullptr || data_->text[0] == 0; }

bool str::IsAscii() const {
  for (const char* p = c_str(); *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

const char* str::c_str() const { return data_ != nullptr ? data_->text : kEmptyText; }

int str::GetChar(int index) const {
  if (data_ == nullptr) return 0;
  // An index past the end lands on the NUL and gives 0.
  return Utf8Decode(data_->text + data_->CharToByteOffset(ResolveIndex(index)));
}

const char* str::GetCharPtr(int index) const {
  if (data_ == nullptr) return kEmptyText;
  return data_->text + data_->CharToByteOffset(ResolveIndex(index));
}

// Negative indexes count from the end: in "abc", -1 is 2 and -5 stops at 0. There is no upper
// limit here, so callers deal with indexes past the end.
int str::ResolveIndex(int index) const {
  if (index >= 0) return index;
  return std::max(Length() + index, 0);
}

namespace {
// Start of the text for a number conversion; null when there is nothing to parse.
const char* NumberStart(const str& s, int index) {
  if (s.GetData() == nullptr) return nullptr;
  const int i = s.ResolveIndex(index);
  // Index 0 is let through even for empty text, which the parsers read as 0.
  if (i > 0 && i >= s.Length()) return nullptr;
  return s.GetCharPtr(i);
}
}  // namespace

int str::ToInt(int index) const {
  const char* p = NumberStart(*this, index);
  if (p == nullptr) return 0;
  // strtol saturates; clamp to int rather than rely on atoi's undefined overflow.
  const long v = strtol(p, nullptr, 10);
  // "3000000000" gives 2147483647.
  return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

unsigned str::ToUInt(int index, int base) const {
  const char* p = NumberStart(*this, index);
  if (p == nullptr) return 0;
  // Base 0 is allowed and lets strtoul choose by prefix, so "0x10" gives 16.
  if (base != 0 && (base < 2 || base > 36)) return 0;
  const unsigned long v = strtoul(p, nullptr, base);
  return static_cast<unsigned>(std::min<unsigned long>(v, UINT_MAX));
}

float str::ToFloat(int index) const {
  const char* p = NumberStart(*this, index);
  if (p == nullptr) return 0.0f;
  const double v = atof(p);
  if (std::isnan(v)) return static_cast<float>(v);
  // Converting a double outside the float range is undefined, so "1e40" becomes infinity here
  // instead of reaching the cast.
  if (v > FLT_MAX) return HUGE_VALF;
  if (v < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(v);
}

double str::ToDouble(int index) const {
  const char* p = NumberStart(*this, index);
  return p != nullptr ? strtod(p, nullptr) : 0.0;
}

// ---- comparison ----

int str::Compare(const str& other, TSearchFlags flags) const {
  if (data_ == other.data_) return 0;
  // Missing data compares as empty text: equal to an empty block and less than anything longer.
  if (data_ == nullptr) return other.ByteLength() == 0 ? 0 : -1;
  if (other.data_ == nullptr) return ByteLength() == 0 ? 0 : 1;
  return (flags & kIgnoreCase) ? strcasecmp(data_->text, other.data_->text)
                               : strcmp(data_->text, other.data_->text);
}

bool str::Equals(const str& other) const {
  return ByteLength() == other.ByteLength() && Compare(other) == 0;
}

// ---- search ----

int str::ResolveStart(int start, TSearchFlags flags) const {
  // The default start depends on direction: the last character backward, the first one forward.
  if (start == kDefaultStart) return (flags & kBackward) ? Length() - 1 : 0;
  return std::min(ResolveIndex(start), Length());
}

int str::FindChar(int codepoint, TSearchFlags flags, int start) const {
  if (IsEmpty()) return -1;
  const int len = Length();
  const bool backward = (flags & kBackward) != 0;
  int n = ResolveStart(start, flags);
  // A start at or past the end has nothing ahead of it, but a backward search can still begin at
  // the last character.
  if (n >= len) {
    if (!backward) return -1;
    n = len - 1;
  }
  const bool ignoreCase = (flags & kIgnoreCase) != 0;
  // Limited to ASCII because ToLowerChar gives 0 for other characters, which would lose the one
  // being searched for.
  if (ignoreCase && codepoint >= 0 && codepoint < 128) codepoint = ToLowerChar(codepoint);
  for (; n >= 0 && n < len; n += backward ? -1 : 1) {
    const int c = GetChar(n);
    if ((ignoreCase && c < 128 && ToLowerChar(c) == codepoint) || c == codepoint)
      return (flags & kAfterMatch) ? n + 1 : n;
    if (flags & kAtStart) break;
  }
  return -1;
}

int str::Find(const str& text, TSearchFlags flags, int start) const {
  if (IsEmpty()) return -1;
  const int len = Length();
  const bool backward = (flags & kBackward) != 0;
  int k = ResolveStart(start, flags);
  if (k >= len) {
    if (!backward) return -1;
    k = len - 1;
  }
  const int chars = text.Length();
  const int bytes = text.ByteLength();
  const bool ignoreCase = (flags & kIgnoreCase) != 0;
  // ToLower moves this copy to its own block, so the caller's text keeps its case.
  str lowered = text;
  if (ignoreCase) lowered.ToLower();
  const char* wanted = lowered.c_str();
  // Byte-wise test with ASCII lower-casing of this side: same as a per-character test, and a
  // match always covers exactly the searched text's bytes.
  auto matchesAt = [&](const char* p) {
    // strncmp stops at a NUL, so a candidate near the end is not read past its terminator. An
    // empty searched text compares zero bytes and matches at the start position.
    if (!ignoreCase) return strncmp(p, wanted, static_cast<size_t>(bytes)) == 0;
    for (int i = 0; i < bytes; ++i) {
      const int c = static_cast<unsigned char>(p[i]);
      if (c == 0 || AsciiLower(c) != static_cast<unsigned char>(wanted[i])) return false;
    }
    return true;
  };
  for (; k >= 0 && k < len; k += backward ? -1 : 1) {
    // With 4 characters and 2 wanted, position 2 is the last that can match. Backward searches
    // start in that tail and have to pass through it, so they cannot stop here.
    if (!backward && k > len - chars) break;
    if (matchesAt(GetCharPtr(k))) return (flags & kAfterMatch) ? k + chars : k;
    if (flags & kAtStart) break;
  }
  return -1;
}

int str::FindFirstOf(const str& set, int start) const {
  if (IsEmpty() || set.IsEmpty()) return -1;
  std::vector<int> wanted;
  for (const char* p = set.c_str(); *p != 0; p += StepBytes(p)) wanted.push_back(Utf8Decode(p));
  // Sorted for the binary search below. Comparing decoded characters keeps one byte of a longer
  // sequence from matching on its own.
  std::sort(wanted.begin(), wanted.end());
  const int from = ResolveStart(start, 0);
  if (from >= Length()) return -1;
  int n = from;
  for (const char* p = GetCharPtr(from); *p != 0; p += StepBytes(p), ++n)
    if (std::binary_search(wanted.begin(), wanted.end(), Utf8Decode(p))) return n;
  return -1;
}

// ---- building and editing ----

str& str::Append(const str& other) {
  if (other.data_ == nullptr) return *this;
  // With no text of its own, this string simply shares the other block.
  if (data_ == nullptr) return *this = other;
  const str keep(other);  // other may be this very string
  const int bytes = ByteLength();
  const int otherBytes = keep.ByteLength();
  // Reads the cached count instead of calling Length(), so appending does not force a walk. If
  // either count is unknown, the sum stays -1.
  const int otherChars = keep.data_->charCount;
  MakePrivate(bytes + otherBytes + 1);
  memcpy(data_->text + bytes, keep.c_str(), static_cast<size_t>(otherBytes) + 1);
  data_->byteLength = bytes + otherBytes;
  data_->charCount =
      (data_->charCount >= 0 && otherChars >= 0) ? data_->charCount + otherChars : -1;
  data_->walkBack = -1;
  return *this;
}

str& str::AppendChar(int codepoint) {
  char bytes[4];
  if (codepoint == 0) return *this;
  const int n = Utf8Encode(codepoint, bytes);
  if (n == 0) return *this;
  if (data_ == nullptr) {
    *this = str(codepoint);
    return *this;
  }
  const int len = ByteLength();
  // Room for up to four encoded bytes and the NUL.
  MakePrivate(len + 5);
  memcpy(data_->text + len, bytes, static_cast<size_t>(n));
  data_->text[len + n] = 0;
  data_->byteLength = len + n;
  if (data_->charCount >= 0) ++data_->charCount;
  data_->walkBack = -1;
  return *this;
}

str& str::AppendBuffer(const char* bytes, int length) { return Append(str(bytes, length)); }

str str::Concat(const str& a, const str& b) {
  // With one side missing, the result shares the other side's block without copying.
  if (a.data_ == nullptr) return b;
  if (b.data_ == nullptr) return a;
  const int aBytes = a.ByteLength();
  const int bBytes = b.ByteLength();
  TStringData* d = TStringData::WithCapacity(aBytes + bBytes + 1);
  memcpy(d->text, a.c_str(), static_cast<size_t>(aBytes));
  memcpy(d->text + aBytes, b.c_str(), static_cast<size_t>(bBytes) + 1);
  d->byteLength = aBytes + bBytes;
  const int aChars = a.data_->charCount;
  const int bChars = b.data_->charCount;
  d->charCount = (aChars >= 0 && bChars >= 0) ? aChars + bChars : -1;
  return Adopt(d);
}

str str::ConcatChar(const str& a, int codepoint) {
  str r(a);
  r.AppendChar(codepoint);
  return r;
}

void str::Insert(int index, const str& other) {
  if (other.IsEmpty()) return;
  // Holds the inserted text while this string changes block, since other may be this very string.
  const str keep(other);
  const int i = ResolveIndex(index);
  if (i == 0) {
    *this = Concat(keep, *this);
    return;
  }
  if (i >= Length()) {
    Append(keep);
    return;
  }
  const int bytes = ByteLength();
  const int otherBytes = keep.ByteLength();
  const int otherChars = keep.data_->charCount;
  MakePrivate(bytes + otherBytes + 1);
  const int at = data_->CharToByteOffset(i);
  // Fetched after MakePrivate, which may have freed the earlier buffer.
  char* text = data_->text;
  // The ranges can overlap, hence memmove. Inserting "XY" at 1 in "abc" moves "bc" and its NUL,
  // three bytes, from offset 1 to 3.
  memmove(text + at + otherBytes, text + at, static_cast<size_t>(bytes - at) + 1);
  memcpy(text + at, keep.c_str(), static_cast<size_t>(otherBytes));
  data_->byteLength = bytes + otherBytes;
  data_->charCount =
      (data_->charCount >= 0 && otherChars >= 0) ? data_->charCount + otherChars : -1;
  data_->InvalidateCursor(i);
}

void str::Erase(int start, int count) {
  if (IsEmpty()) return;
  const int len = Length();
  if (start < 0) start = std::max(start + len, 0);  // a start before the text clamps to 0
  if (start >= len) return;
  // A negative count means the rest of the text. Comparing with len - start avoids adding start
  // and a huge count, which could overflow.
  if (count < 0 || count > len - start) count = len - start;
  MakePrivate();
  const int from = data_->CharToByteOffset(start);
  // Erase(1, 2) on "abcd" has from = 1 and to = 3: "d" and its NUL move down, and the length
  // becomes 4 - 2 = 2.
  if (start + count < len) {
    const int to = data_->CharToByteOffset(start + count);
    const int bytes = data_->GetByteLength();
    memmove(data_->text + from, data_->text + to, static_cast<size_t>(bytes - to) + 1);
    data_->byteLength = bytes - (to - from);
    data_->charCount = len - count;
  } else {
    data_->text[from] = 0;
    data_->charCount = start;
    data_->byteLength = from;
  }
  data_->InvalidateCursor(start);
}

void str::Replace(const str& find, const str& replacement, TSearchFlags flags, int start) {
  if (IsEmpty()) return;
  // These copies keep both texts alive and unchanged when either argument is the string being
  // edited.
  const str what(find);
  const str with(replacement);
  // The edit goes at the match itself, whatever the caller asked Find to answer.
  const TSearchFlags findFlags = flags & ~kAfterMatch;
  const bool backward = (flags & kBackward) != 0;
  // An empty searched text matches again after every insertion, so it is replaced once.
  const bool every = (flags & kAll) != 0 && !what.IsEmpty();
  const int findChars = what.Length();
  const int findBytes = what.ByteLength();
  const int withChars = with.Length();
  const int withBytes = with.ByteLength();
  MakePrivate();
  for (int a = start;;) {
    a = Find(what, findFlags, a);
    if (a < 0) break;
    const int bytes = data_->GetByteLength();
    const int newBytes = bytes - findBytes + withBytes;
    // Has to come before text is fetched, because growing replaces the buffer. Shorter
    // replacements fit in place.
    if (withBytes > findBytes) GrowTo(newBytes + 1);
    const int at = data_->CharToByteOffset(a);
    char* text = data_->text;
    memmove(text + at + withBytes, text + at + findBytes,
            static_cast<size_t>(bytes - at - findBytes) + 1);
    memcpy(text + at, with.c_str(), static_cast<size_t>(withBytes));
    if (data_->charCount >= 0) data_->charCount += withChars - findChars;
    data_->byteLength = newBytes;
    data_->InvalidateCursor(a);
    if (!every) break;
    // Going forward, the search resumes after the inserted text, so replacing "a" by "aa" in "aba"
    // ends as "aabaa" instead of matching its own output. Going backward, it resumes one character
    // to the left.
    a = backward ? a - 1 : a + withChars;
    if (a < 0) break;  // -1 would count from the end and start over
  }
}

void str::ToLower() {
  if (IsEmpty()) return;
  // Other handles may share the block, so it is separated before bytes are overwritten.
  // Lower-casing ASCII changes neither lengths nor offsets, so the counts stay valid.
  MakePrivate();
  for (char* p = data_->text; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) < 0x80) *p = static_cast<char>(AsciiLower(*p));
}

str str::Mid(int start, int count) const {
  if (IsEmpty()) return str();
  const int len = Length();
  const int i = ResolveIndex(start);
  if (i >= len) return str();
  // -1 asks for the rest of the text; 0 and other negative counts give an empty string below.
  if (count == -1 || count > len - i) count = len - i;
  if (count <= 0) return str();
  const int from = data_->CharToByteOffset(i);
  // The cursor now stands at the first offset, so this walk covers just the count characters. For
  // "añb", Mid(1, 2) has offsets 1 and 4, three bytes for two characters.
  const int to = data_->CharToByteOffset(i + count);
  TStringData* d = TStringData::FromBytes(data_->text + from, to - from);
  d->charCount = count;
  return Adopt(d);
}

void str::Split(int index, str& left, str& right) const {
  const int len = Length();
  // Both parts are built before either is assigned, because left or right may be this string.
  str l = Mid(0, index);
  // An index at or past the end gives an empty right part, and index + 1 is not computed, so it
  // cannot overflow.
  str r = Mid(index >= len ? len : index + 1, len);
  left = std::move(l);
  right = std::move(r);
}

bool str::SplitAt(const str& separator, str& left, str& right, TSearchFlags flags,
                  int start) const {
  const int at = Find(separator, flags, start);
  Split(at, left, right);
  return at >= 0;
}

// ---- printf formatting ----

str str::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  str result = FormatV(format, args);
  va_end(args);
  return result;
}

str str::FormatV(const char* format, va_list args) {
  if (format == nullptr) return str();
  char buffer[1024];
  va_list again;
  // The first vsnprintf uses up args, so a second pass for long results needs a copy of its own.
  va_copy(again, args);
  const int n = vsnprintf(buffer, sizeof buffer, format, args);
  // As unsigned, a negative n becomes huge, so one test sends both failures and long results
  // onward. 1023 bytes still fit; 1024 leave no room for the NUL.
  if (static_cast<unsigned>(n) < sizeof buffer) {
    va_end(again);
    return str(buffer, n);
  }
  if (n < 0) {
    va_end(again);
    return Adopt(TStringData::WithCapacity(4));
  }
  TStringData* d = TStringData::WithCapacity(n + 1);
  vsnprintf(d->text, static_cast<size_t>(n) + 1, format, again);
  va_end(again);
  return Adopt(d);
}

str operator+(const str& a, const str& b) { return str::Concat(a, b); }

str operator+(const str& a, int codepoint) { return str::ConcatChar(a, codepoint); }

std::ostream& operator<<(std::ostream& out, const str& s) { return out << s.c_str(); }

// ---- UTF-8 and characters ----

int Utf8Encode(int cp, char* out) {
  // Writes up to four bytes and no terminator; the return value is the byte count, 0 when the code
  // point is refused.
  auto put = [out](int i, int v) { out[i] = static_cast<char>(v); };
  if (cp < 0) return 0;
  if (cp <= 0x7F) {
    put(0, cp);
    return 1;
  }
  if (cp <= 0x7FF) {
    // For é, 0xE9, this gives C3 and then A9.
    put(0, 0xC0 | (cp >> 6));
    put(1, 0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp <= 0xFFFF) {
    if (cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
    put(0, 0xE0 | (cp >> 12));
    put(1, 0x80 | ((cp >> 6) & 0x3F));
    put(2, 0x80 | (cp & 0x3F));
    return 3;
  }
  if (cp <= 0x10FFFF) {
    put(0, 0xF0 | (cp >> 18));
    put(1, 0x80 | ((cp >> 12) & 0x3F));
    put(2, 0x80 | ((cp >> 6) & 0x3F));
    put(3, 0x80 | (cp & 0x3F));
    return 4;
  }
  return 0;
}

int Utf8Decode(const char* bytes) {
  if (bytes == nullptr) return 0;
  // Indexed by sequence length, each entry is the sum of the marker bits that the loop shifts in
  // along with the data. For two bytes it is 0xC0 * 64 + 0x80 = 0x3080: C3 A9 adds up to 12649,
  // and less 12416 that is 233, é.
  static constexpr int kOffsets[] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  if (p[0] < 0x80) return p[0];
  if (p[0] < 0xC0) return 0;
  const int n = Utf8SequenceLength(p[0]);
  int value = p[0];
  for (int i = 1; i < n; ++i) {
    // A NUL fails this test too, so a cut-off sequence is not read beyond its terminator.
    if ((p[i] & 0x80) == 0) return 0;
    value = value * 64 + p[i];
  }
  return value - kOffsets[n];
}

int Utf8SequenceLength(unsigned char lead) {
  if (lead == 0) return 0;
  // Continuation bytes count as one, so a walk over malformed text still moves forward.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool IsSpaceChar(int cp) {
  if (cp == 0xFEFF) return true;
  return cp == ' ' || (cp >= '\t' && cp <= '\r');
}

bool IsDigitChar(int cp) { return cp >= '0' && cp <= '9'; }

int ToLowerChar(int cp) {
  // Characters outside ASCII give 0, not themselves, so callers check the range first, as FindChar
  // does.
  if (cp < 0 || cp > 127) return 0;
  return AsciiLower(cp);
}

}  // namespace FW51

// Hashes the bytes, so missing data and an empty block get the same hash, as Equals requires of
// equal strings.
size_t std::hash<FW51::str>::operator()(const FW51::str& s) const noexcept {
  return std::hash<std::string_view>{}(
      std::string_view(s.c_str(), static_cast<size_t>(s.ByteLength())));
}
