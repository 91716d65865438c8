#pragma once
// The engine string: a handle to a shared, reference-counted buffer of NUL-terminated UTF-8 text.
// Copying shares the buffer, every edit first takes a private copy. Lengths and indexes count
// characters (code points); a negative index counts from the end; a null handle reads as empty.
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace FW51 {

// One shared text buffer. The counts and the cursor are caches filled by reads, so two handles
// sharing a buffer must not be used on two threads at once; only the reference count is atomic.
struct TStringData {
  std::atomic<int32_t> refCount{1};
  char* text = nullptr;     // owned, always NUL-terminated
  int32_t charCount = -1;   // -1: not counted yet
  int32_t byteLength = -1;  // -1: not measured yet
  int32_t capacity = 0;     // size of text in bytes, terminator included
  int32_t cursorChar = 0;   // character index of the last index-to-byte lookup
  int32_t cursorByte = 0;   // byte offset of that character
  // Whether a backward walk (counting non-continuation bytes) agrees with the forward walk;
  // it does not for malformed UTF-8. -1: not checked yet.
  int8_t walkBack = -1;

  // A copy of NUL-terminated text; null gives "".
  static TStringData* FromText(const char* text);
  // A copy of at most length bytes (the text ends early at an embedded NUL).
  static TStringData* FromBytes(const char* bytes, int length);
  // An empty buffer of max(capacity, 4) bytes, counts not known.
  static TStringData* WithCapacity(int capacity);

  TStringData() = default;
  TStringData(const TStringData&) = delete;
  TStringData& operator=(const TStringData&) = delete;
  ~TStringData();

  // Byte offset of a character index (index >= 0); an index past the end gives the byte length.
  int CharToByteOffset(int index);
  // An edit at character index moved bytes: forget a cursor that lies after it.
  void InvalidateCursor(int index);
  // Character count, counted once.
  int CountChars();
  // Byte length, measured once.
  int GetByteLength();
  void InvalidateCharCount() { charCount = -1; }
  void InvalidateByteLength() { byteLength = -1; }
};

class str {
 public:
  // Search options, OR-ed together.
  using TSearchFlags = uint32_t;
  static constexpr TSearchFlags kIgnoreCase = 1;  // ASCII letters only
  static constexpr TSearchFlags kAll = 2;         // every occurrence (Replace only)
  static constexpr TSearchFlags kBackward = 4;    // search backwards from the start index
  static constexpr TSearchFlags kAfterMatch = 8;  // answer the index just after the match
  static constexpr TSearchFlags kAtStart = 0x10;  // test only at the start index
  // Start index meaning "the default": 0 forwards, the last character backwards.
  static constexpr int kDefaultStart = -100000000;

  str() noexcept = default;
  str(const char* text);  // implicit on purpose: texts convert freely
  str(const char* bytes, int length);
  // One character from a code point; 0 and code points that cannot be encoded give null.
  explicit str(int codepoint);
  str(const str& other) noexcept;
  str(str&& other) noexcept;
  ~str();

  str& operator=(const str& other) noexcept;
  str& operator=(str&& other) noexcept;
  str& operator=(const char* text);

  // Drops this handle's share of the buffer; the string becomes null.
  void Release() noexcept;
  void AssignStr(const str& other) noexcept;
  void AssignCString(const char* text);
  void AssignBuffer(const char* bytes, int length);
  // Makes sure the buffer holds at least n bytes (terminator included).
  void Reserve(int n);
  // A new private buffer of max(n, 4) bytes with the same text.
  void Reallocate(int n);

  // Queries. They fill caches in the (possibly shared) buffer but never copy it.
  int Length() const;
  int ByteLength() const;
  bool IsEmpty() const;
  bool IsAscii() const;
  // Never null: a null string gives a static "".
  const char* c_str() const;
  const char* Data() const { return c_str(); }
  // Code point at index; 0 at or past the end.
  int GetChar(int index) const;
  // First byte of the character at index, 0 to Length (the latter is the terminator).
  const char* GetCharPtr(int index) const;
  // A negative index counts from the end, clamped to 0.
  int ResolveIndex(int index) const;
  // Number parsing from a character index; 0 for a null string or an index past the end.
  int ToInt(int index = 0) const;
  unsigned ToUInt(int index = 0, int base = 10) const;
  float ToFloat(int index = 0) const;
  double ToDouble(int index = 0) const;

  // Comparison: byte-wise order of the UTF-8 text; null and "" are equal.
  int Compare(const str& other, TSearchFlags flags = 0) const;
  bool Equals(const str& other) const;
  bool Less(const str& other) const { return Compare(other) < 0; }
  bool Greater(const str& other) const { return Compare(other) > 0; }
  bool operator==(const str& other) const { return Equals(other); }
  bool operator<(const str& other) const { return Less(other); }
  bool operator>(const str& other) const { return Greater(other); }
  bool operator<=(const str& other) const { return !Greater(other); }
  bool operator>=(const str& other) const { return !Less(other); }

  // Searches answer a character index or -1.
  int FindChar(int codepoint, TSearchFlags flags = 0, int start = kDefaultStart) const;
  int Find(const str& text, TSearchFlags flags = 0, int start = kDefaultStart) const;
  int FindFirstOf(const str& set, int start = kDefaultStart) const;
  int ResolveStart(int start, TSearchFlags flags) const;

  // Editing; each gives the string a private buffer first.
  str& Append(const str& other);
  str& operator+=(const str& other) { return Append(other); }
  str& operator+=(int codepoint) { return AppendChar(codepoint); }
  // Code point 0 and code points that cannot be encoded change nothing.
  str& AppendChar(int codepoint);
  str& AppendBuffer(const char* bytes, int length);
  static str Concat(const str& a, const str& b);
  static str ConcatChar(const str& a, int codepoint);
  // Inserts other so that its first character gets the given index.
  void Insert(int index, const str& other);
  // Removes count characters from start (negative count: to the end).
  void Erase(int start, int count);
  // Replaces the first occurrence, or every one with kAll; replacements are not searched again.
  void Replace(const str& find, const str& replacement, TSearchFlags flags = 0,
               int start = kDefaultStart);
  // Lower-cases ASCII letters.
  void ToLower();
  // Substring of count characters (-1: to the end); null when nothing is left.
  str Mid(int start, int count = -1) const;
  // left = the characters before index, right = those after it; the one at index is dropped.
  void Split(int index, str& left, str& right) const;
  // Split at Find(separator, flags, start); with no match both parts get the whole text.
  // Answers whether the separator was found.
  bool SplitAt(const str& separator, str& left, str& right, TSearchFlags flags = 0,
               int start = kDefaultStart) const;

  // printf formatting into a new string; a formatting error gives "". The format must be the
  // program's own text: formats read from data go through FW51::Format (core/format.h).
  static str Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static str FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

  // The shared buffer, null for a null string (for tests and diagnostics).
  const TStringData* GetData() const { return data_; }

 private:
  // A handle taking over a new buffer's first reference.
  static str Adopt(TStringData* data) noexcept;
  // Replaces the buffer by a fresh private copy of the text of at least minCapacity bytes,
  // keeping the known counts.
  void MakePrivate(int minCapacity = 0);
  // Grows the private buffer to exactly n bytes when it is smaller.
  void GrowTo(int n);

  TStringData* data_ = nullptr;
};

str operator+(const str& a, const str& b);
str operator+(const str& a, int codepoint);
std::ostream& operator<<(std::ostream& out, const str& s);

// UTF-8 and character helpers.

// Writes 1 to 4 bytes of cp into out (room for 4) and answers how many; 0 for negative code
// points, 0x110000 and above, U+FEFF, U+FFFE and U+FFFF.
int Utf8Encode(int codepoint, char* out);
// Code point of the sequence at bytes; 0 for NUL, a stray continuation byte or a broken sequence.
// Stops at the first byte without its high bit set, so it never reads past a terminator.
int Utf8Decode(const char* bytes);
// Bytes in the sequence a lead byte starts: 0 for NUL, 1 below 0xC0, then 2, 3 or 4.
int Utf8SequenceLength(unsigned char lead);
// True for U+FEFF and ASCII white space.
bool IsSpaceChar(int codepoint);
bool IsDigitChar(int codepoint);
// ASCII lower case; 0 for every code point above 127.
int ToLowerChar(int codepoint);

}  // namespace FW51

template <>
struct std::hash<FW51::str> {
  size_t operator()(const FW51::str& s) const noexcept;
};
