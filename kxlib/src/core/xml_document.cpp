#include "core/xml_document.h"

#include <stdio.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/file.h"
#include "core/zxml.h"

namespace FW51 {

namespace {

constexpr const char* kBufferFilePath = "buffer:";
constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
// TinyXML steps over a whole UTF-8 sequence even when the text ends inside it, so it can look
// up to three bytes past the terminator: the text it parses is followed by zeros.
constexpr size_t kParsePadding = 8;

// Stops at a terminator, so it never reads past the end of a shorter text.
bool StartsWithByteOrderMark(const char* text) {
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  return u[0] == kByteOrderMark[0] && u[1] == kByteOrderMark[1] && u[2] == kByteOrderMark[2];
}

// TinyXML's reading rules (version 2.6), for as far as they decide where each construct ends:
// the same steps over the same bytes, without building anything. Each step answers the
// position after the construct, or null where TinyXML stops reading the whole document.
class TTinyXmlSkimmer {
 public:
  TTinyXmlSkimmer(TiXmlEncoding encoding, int limit) : mEncoding(encoding), mLimit(limit) {}

  // The deepest element nesting reached; stops once it passes the limit.
  int Run(const char* p);

 private:
  enum class TNode { kDeclaration, kComment, kCdata, kUnknown, kElement };

  bool Utf8() const { return mEncoding == TIXML_ENCODING_UTF8; }
  // isspace in the C locale.
  static bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool IsAsciiAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  // Bytes from 127 up count as letters.
  static bool IsAlpha(unsigned char c) { return c >= 127 || IsAsciiAlpha(c); }
  static bool IsAlphaNum(unsigned char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }
  static bool IsNameChar(unsigned char c) {
    return IsAlphaNum(c) || c == '_' || c == '-' || c == '.' || c == ':';
  }
  static char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

  const char* SkipWhite(const char* p) const;
  static bool Equal(const char* p, const char* tag, bool ignoreCase);
  const char* GetChar(const char* p, std::string* value) const;
  const char* Entity(const char* p, std::string* value) const;
  const char* ReadText(const char* p, const char* end, std::string* value) const;
  static const char* ReadName(const char* p);
  const char* Attribute(const char* p, std::string* value) const;
  const char* Declaration(const char* p, std::string* encoding) const;
  const char* Comment(const char* p) const;
  const char* Cdata(const char* p) const;
  const char* Unknown(const char* p) const;
  const char* Text(const char* p) const;
  // An element's start tag; open tells whether content and an end tag follow.
  const char* StartTag(const char* p, bool& open) const;
  const char* EndTag(const char* p) const;
  TNode Identify(const char* p) const;
  static TiXmlEncoding EncodingOfDeclaration(const std::string& value);

  TiXmlEncoding mEncoding;
  int mLimit;
};

const char* TTinyXmlSkimmer::SkipWhite(const char* p) const {
  if (p == nullptr || *p == 0) return nullptr;
  if (!Utf8()) {
    while (*p != 0 && IsWhite(*p)) ++p;
    return p;
  }
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  while (*u != 0) {
    // The byte-order mark and the two non-characters U+FFFE, U+FFFF read as white space.
    if (u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && u[2] == 0xBE) ||
                         (u[1] == 0xBF && u[2] == 0xBF))) {
      u += 3;
      continue;
    }
    if (!IsWhite(static_cast<char>(*u))) break;
    ++u;
  }
  return reinterpret_cast<const char*>(u);
}

bool TTinyXmlSkimmer::Equal(const char* p, const char* tag, bool ignoreCase) {
  if (p == nullptr || *p == 0) return false;
  for (; *tag != 0; ++p, ++tag) {
    if (*p == 0) return false;
    if (ignoreCase ? AsciiLower(*p) != AsciiLower(*tag) : *p != *tag) return false;
  }
  return true;
}

const char* TTinyXmlSkimmer::GetChar(const char* p, std::string* value) const {
  int length = Utf8() ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)] : 1;
  if (length == 1) {
    if (*p == '&') return Entity(p, value);
    if (value) value->push_back(*p);
    return p + 1;
  }
  if (length <= 0) return nullptr;
  // TinyXML steps over the whole sequence; a terminator inside it ends the text.
  for (int i = 1; i < length; ++i) {
    if (p[i] == 0) return p + i;
  }
  if (value) value->append(p, length);
  return p + length;
}

const char* TTinyXmlSkimmer::Entity(const char* p, std::string* value) const {
  if (p[1] == '#' && p[2] != 0) {
    bool hex = p[2] == 'x';
    if (hex && p[3] == 0) return nullptr;
    const char* semicolon = std::strchr(p + (hex ? 3 : 2), ';');
    if (semicolon == nullptr) return nullptr;
    // Digits are read backwards from the ';' to the last 'x' (or '#') before it.
    unsigned long code = 0, scale = 1;
    for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q) {
      int digit = -1;
      if (*q >= '0' && *q <= '9') digit = *q - '0';
      if (hex && *q >= 'a' && *q <= 'f') digit = *q - 'a' + 10;
      if (hex && *q >= 'A' && *q <= 'F') digit = *q - 'A' + 10;
      if (digit < 0) return nullptr;
      code += scale * static_cast<unsigned long>(digit);
      scale *= hex ? 16 : 10;
    }
    // Only a value read before the encoding is known is ever looked at: one byte then.
    if (value && !Utf8()) value->push_back(static_cast<char>(code));
    return semicolon + 1;
  }
  static constexpr struct {
    const char* text;
    char value;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& entity : kEntities) {
    size_t length = std::strlen(entity.text);
    if (std::strncmp(entity.text, p, length) == 0) {
      if (value) value->push_back(entity.value);
      return p + length;
    }
  }
  // Any other '&' is dropped.
  return p + 1;
}

const char* TTinyXmlSkimmer::ReadText(const char* p, const char* end, std::string* value) const {
  // Trimmed and kept white space step alike: one byte each, the byte-order mark three.
  while (p != nullptr && *p != 0 && !Equal(p, end, false)) p = GetChar(p, value);
  if (p != nullptr && *p != 0) p += std::strlen(end);
  return (p != nullptr && *p != 0) ? p : nullptr;
}

const char* TTinyXmlSkimmer::ReadName(const char* p) {
  if (p == nullptr || *p == 0) return nullptr;
  if (!IsAlpha(static_cast<unsigned char>(*p)) && *p != '_') return nullptr;
  while (*p != 0 && IsNameChar(static_cast<unsigned char>(*p))) ++p;
  return p;
}

const char* TTinyXmlSkimmer::Attribute(const char* p, std::string* value) const {
  p = SkipWhite(p);
  if (p == nullptr || *p == 0) return nullptr;
  p = ReadName(p);
  if (p == nullptr || *p == 0) return nullptr;
  p = SkipWhite(p);
  if (p == nullptr || *p != '=') return nullptr;
  p = SkipWhite(p + 1);
  if (p == nullptr || *p == 0) return nullptr;
  if (*p == '\'') return ReadText(p + 1, "'", value);
  if (*p == '"') return ReadText(p + 1, "\"", value);
  for (; *p != 0 && !IsWhite(*p) && *p != '/' && *p != '>'; ++p) {
    if (*p == '\'' || *p == '"') return nullptr;
    if (value) value->push_back(*p);
  }
  return p;
}

const char* TTinyXmlSkimmer::Declaration(const char* p, std::string* encoding) const {
  p = SkipWhite(p);
  if (!Equal(p, "<?xml", true)) return nullptr;
  p += 5;
  while (p != nullptr && *p != 0) {
    if (*p == '>') return p + 1;
    p = SkipWhite(p);
    if (Equal(p, "version", true) || Equal(p, "standalone", true)) {
      p = Attribute(p, nullptr);
    } else if (Equal(p, "encoding", true)) {
      encoding->clear();
      p = Attribute(p, encoding);
    } else {
      while (p != nullptr && *p != 0 && *p != '>' && !IsWhite(*p)) ++p;
    }
  }
  return nullptr;
}

const char* TTinyXmlSkimmer::Comment(const char* p) const {
  p = SkipWhite(p);
  if (!Equal(p, "<!--", false)) return nullptr;
  p += 4;
  while (*p != 0 && !Equal(p, "-->", false)) ++p;
  return *p != 0 ? p + 3 : p;
}

const char* TTinyXmlSkimmer::Cdata(const char* p) const {
  p += std::strlen("<![CDATA[");
  while (*p != 0 && !Equal(p, "]]>", false)) ++p;
  return ReadText(p, "]]>", nullptr);
}

const char* TTinyXmlSkimmer::Unknown(const char* p) const {
  p = SkipWhite(p);
  if (p == nullptr || *p != '<') return nullptr;
  ++p;
  while (*p != 0 && *p != '>') ++p;
  return *p == '>' ? p + 1 : p;
}

const char* TTinyXmlSkimmer::Text(const char* p) const {
  p = ReadText(SkipWhite(p), "<", nullptr);
  return p != nullptr ? p - 1 : nullptr;  // back onto the '<'
}

const char* TTinyXmlSkimmer::StartTag(const char* p, bool& open) const {
  open = false;
  p = SkipWhite(p);
  if (p == nullptr || *p != '<') return nullptr;
  p = ReadName(SkipWhite(p + 1));
  if (p == nullptr || *p == 0) return nullptr;
  while (true) {
    p = SkipWhite(p);
    if (p == nullptr || *p == 0) return nullptr;
    if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
    if (*p == '>') {
      open = true;
      return p + 1;
    }
    p = Attribute(p, nullptr);
    if (p == nullptr || *p == 0) return nullptr;
  }
}

const char* TTinyXmlSkimmer::EndTag(const char* p) const {
  // TinyXML compares the name with the open element's and stops on a mismatch; only the
  // matching case goes on, and there the name is followed by white space and '>'.
  p += 2;
  while (*p != 0 && IsNameChar(static_cast<unsigned char>(*p))) ++p;
  p = SkipWhite(p);
  return (p != nullptr && *p == '>') ? p + 1 : nullptr;
}

TTinyXmlSkimmer::TNode TTinyXmlSkimmer::Identify(const char* p) const {
  if (Equal(p, "<?xml", true)) return TNode::kDeclaration;
  if (Equal(p, "<!--", false)) return TNode::kComment;
  if (Equal(p, "<![CDATA[", false)) return TNode::kCdata;
  if (Equal(p, "<!", false)) return TNode::kUnknown;
  if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_') return TNode::kElement;
  return TNode::kUnknown;
}

TiXmlEncoding TTinyXmlSkimmer::EncodingOfDeclaration(const std::string& value) {
  const char* text = value.c_str();
  if (*text == 0 || Equal(text, "UTF-8", true) || Equal(text, "UTF8", true)) {
    return TIXML_ENCODING_UTF8;
  }
  return TIXML_ENCODING_LEGACY;
}

int TTinyXmlSkimmer::Run(const char* p) {
  if (p == nullptr || *p == 0) return 0;
  if (mEncoding == TIXML_ENCODING_UNKNOWN && StartsWithByteOrderMark(p)) {
    mEncoding = TIXML_ENCODING_UTF8;
  }
  int deepest = 0;
  int depth = 0;  // elements open around the position
  p = SkipWhite(p);
  while (p != nullptr && *p != 0) {
    if (depth > 0 && *p != '<') {
      p = Text(p);
    } else if (depth > 0 && Equal(p, "</", false)) {
      p = EndTag(p);
      --depth;
    } else {
      // At the top level anything but markup ends the document.
      if (depth == 0 && *p != '<') break;
      std::string declaredEncoding;
      switch (Identify(p)) {
        case TNode::kDeclaration:
          p = Declaration(p, &declaredEncoding);
          if (depth == 0 && mEncoding == TIXML_ENCODING_UNKNOWN) {
            mEncoding = EncodingOfDeclaration(declaredEncoding);
          }
          break;
        case TNode::kComment:
          p = Comment(p);
          break;
        case TNode::kCdata:
          p = Cdata(p);
          break;
        case TNode::kUnknown:
          p = Unknown(p);
          break;
        case TNode::kElement: {
          deepest = std::max(deepest, depth + 1);
          if (deepest > mLimit) return deepest;
          bool open = false;
          p = StartTag(p, open);
          if (open) ++depth;
          break;
        }
      }
    }
    p = SkipWhite(p);
  }
  return deepest;
}

// stdio stream over an engine file handle, so that TinyXML's printer writes through it.
struct TPrintTarget {
  TFile* file;
  bool failed;
};

ssize_t WritePrintTarget(void* cookie, const char* bytes, size_t size) {
  auto* target = static_cast<TPrintTarget*>(cookie);
  int written = FileWrite(target->file, bytes, static_cast<unsigned>(size));
  if (written < 0 || static_cast<size_t>(written) != size) {
    target->failed = true;
    return 0;
  }
  return written;
}

// Carriage returns become line feeds; a line feed right after one is dropped.
void FoldLineEnds(std::string& text) {
  size_t out = 0;
  bool afterReturn = false;
  for (char c : text) {
    if (!(c == '\n' && afterReturn)) text[out++] = c == '\r' ? '\n' : c;
    afterReturn = c == '\r';
  }
  text.resize(out);
}

// The engine's number for a TinyXML error: TinyXML's list lacks "out of memory" (3).
int EngineErrorOf(int tinyXmlError) {
  return tinyXmlError >= TiXmlBase::TIXML_ERROR_PARSING_ELEMENT ? tinyXmlError + 1 : tinyXmlError;
}

// The TinyXML error that stands for an engine error (its description is what TinyXML prints).
int TinyXmlErrorOf(int engineError) {
  switch (engineError) {
    case kXmlErrorOpeningFile:
      return TiXmlBase::TIXML_ERROR_OPENING_FILE;
    case kXmlErrorDocumentEmpty:
      return TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
    default:
      return TiXmlBase::TIXML_ERROR;
  }
}

}  // namespace

int ScanTinyXmlDepth(const char* text, TiXmlEncoding encoding, int limit) {
  return TTinyXmlSkimmer(encoding, limit).Run(text);
}

void TXmlDocument::SetEngineError(int error) {
  ClearError();
  mEngineError = error;
  SetError(TinyXmlErrorOf(error), nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
}

int TXmlDocument::GetErrorId() const {
  if (!Error()) return kXmlNoError;
  return mEngineError != kXmlNoError ? mEngineError : EngineErrorOf(ErrorId());
}

const char* TXmlDocument::Parse(const char* text, TiXmlParsingData* data, TiXmlEncoding encoding) {
  mEngineError = kXmlNoError;
  if (text == nullptr) return TiXmlDocument::Parse(text, data, encoding);
  size_t length = std::strlen(text);
  mByteOrderMark = StartsWithByteOrderMark(text);
  std::string padded(text, length);
  padded.append(kParsePadding, '\0');
  if (ScanTinyXmlDepth(padded.c_str(), encoding, kXmlMaxDepth) > kXmlMaxDepth) {
    SetEngineError(kXmlErrorTooDeep);
    return nullptr;
  }
  const char* end = TiXmlDocument::Parse(padded.c_str(), data, encoding);
  if (end == nullptr) return nullptr;
  return text + std::min(static_cast<size_t>(end - padded.c_str()), length);
}

bool TXmlDocument::LoadFileByValue(TiXmlEncoding encoding) {
  return LoadFileByName(str(Value()), encoding);
}

bool TXmlDocument::LoadFileByName(const str& path, TiXmlEncoding encoding) {
  SetValue(path.c_str());
  TFile* file = FileOpen(path, kFileModeRead);
  if (file == nullptr) {
    SetEngineError(kXmlErrorOpeningFile);
    return false;
  }
  bool loaded = LoadFileByHandle(file, encoding);
  FileClose(file);
  return loaded;
}

bool TXmlDocument::LoadFileByHandle(TFile* handle, TiXmlEncoding encoding) {
  if (handle == nullptr) {
    SetEngineError(kXmlErrorOpeningFile);
    return false;
  }
  Clear();
  ClearError();
  mEngineError = kXmlNoError;
  mByteOrderMark = false;
  int length = handle->GetLength();
  if (length < 1) {
    SetEngineError(kXmlErrorDocumentEmpty);
    return false;
  }

  std::string text;
  char header[kZxmlHeaderSize];
  handle->Seek(0, kSeekFromStart);
  int got = FileRead(handle, header, kZxmlMagic.size());
  if (got == static_cast<int>(kZxmlMagic.size()) && IsZxml(header, got)) {
    TZxmlHeader sizes;
    got += FileRead(handle, header + got, kZxmlHeaderSize - got);
    if (!ReadZxmlHeader(header, got, sizes) || !ZxmlSizesPlausible(sizes)) {
      SetEngineError(kXmlErrorBadContainer);
      return false;
    }
    // More packed bytes than the file holds is a short read; nothing is allocated for it.
    if (sizes.packedSize > static_cast<uint32_t>(length) - kZxmlHeaderSize) {
      SetEngineError(kXmlErrorOpeningFile);
      return false;
    }
    std::string packed(sizes.packedSize, '\0');
    if (FileRead(handle, packed.data(), sizes.packedSize) != static_cast<int>(sizes.packedSize)) {
      SetEngineError(kXmlErrorOpeningFile);
      return false;
    }
    if (!InflateExact(packed.data(), packed.size(), sizes.unpackedSize, text)) {
      SetEngineError(kXmlErrorBadContainer);
      return false;
    }
  } else {
    handle->Seek(0, kSeekFromStart);
    text.assign(static_cast<size_t>(length), '\0');
    if (FileRead(handle, text.data(), static_cast<unsigned>(length)) != length) {
      SetEngineError(kXmlErrorOpeningFile);
      return false;
    }
  }
  // The text ends at its first NUL, as TinyXML reads it.
  text.resize(std::strlen(text.c_str()));
  FoldLineEnds(text);
  Parse(text.c_str(), nullptr, encoding);
  return !Error();
}

bool TXmlDocument::SaveFileByHandle(TFile* handle) const {
  if (handle == nullptr || !handle->IsOpen()) return false;
  if (mByteOrderMark) {
    for (unsigned char byte : kByteOrderMark) {
      if (FileWrite(handle, &byte, 1) != 1) return false;
    }
  }
  TPrintTarget target{handle, false};
  cookie_io_functions_t functions{};
  functions.write = WritePrintTarget;
  FILE* stream = fopencookie(&target, "w", functions);
  if (stream == nullptr) return false;
  Print(stream, 0);
  bool streamOk = ferror(stream) == 0;
  streamOk = fclose(stream) == 0 && streamOk;
  return streamOk && !target.failed;
}

str TXmlDocument::PrintToString(const TXmlDocument& document) {
  TFile buffer;
  if (!buffer.Open(kBufferFilePath, kFileModeWrite)) return str();
  if (!document.SaveFileByHandle(&buffer)) return str();
  return str(buffer.GetBuffer(), buffer.GetLength());
}

}  // namespace FW51
