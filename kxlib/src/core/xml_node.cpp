/*
 * Builds a tree of nodes from XML held in a file or in memory. Bytes are decoded to code points,
 * grouped into tokens, and read by a recursive content parser that reports what it finds through
 * virtual steps, so a subclass can build something else from the same input. Packed containers are
 * unpacked to text and then take the same path. Parsing adds to what a node already holds and
 * clears nothing. The iterators keep their cursors in the node, so a second walk needs a reset
 * first.
 */
#include "core/xml_node.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/file.h"
#include "core/format.h"
#include "core/system.h"
#include "core/xml_document.h"
#include "core/zxml.h"

namespace FW51 {

namespace {

constexpr const char* kTooDeepMessage = "XML nested deeper than %1% levels; the rest is not read";
constexpr const char* kBadContainerMessage = "Unreadable ZXML container";

// Tag names after which a tag never has content.
constexpr std::string_view kDeclarationTag = "?xml";
constexpr std::string_view kDocumentTypeTag = "!DOCTYPE";
// Compared as a prefix, since the first word of a comment may touch it: "<!--note" gives the name
// "!--note".
constexpr std::string_view kCommentTag = "!--";

constexpr int kByteOrderMarkCodepoint = 0xFEFF;
constexpr int kMaxCodepoint = 0x10FFFF;

// One word, quoted string or break character. The flags keep what the decoded text alone can't
// tell: whether a "<" was markup or data.
struct TToken {
  std::string text;         // UTF-8
  bool quoted = false;      // written in double quotes
  bool fromEntity = false;  // began with a decoded entity, so it is never markup
  bool end = false;         // the input ended
};

// The range from tab to carriage return takes in line feed, vertical tab and form feed. Counting
// the byte order mark as space drops one at the start of the input.
bool IsTokenSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == kByteOrderMarkCodepoint;
}

// Characters that make a token of their own.
bool IsTokenBreak(int c) { return c == '<' || c == '>' || c == '=' || c == 0; }

void AppendUtf8(std::string& out, int codepoint) {
  char bytes[4];
  out.append(bytes, Utf8Encode(codepoint, bytes));
}

// Named entities, decimal character references ("&#" digits ';', where what does not start with
// a digit reads as 0 and gives nothing); any other '&' stays.
void DecodeEntities(TToken& token) {
  static constexpr struct {
    std::string_view name;
    char value;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  const std::string& in = token.text;
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != '&') {
      out.push_back(in[i++]);
      continue;
    }
    size_t consumed = 0;
    std::string_view rest(in.data() + i, in.size() - i);
    for (const auto& entity : kNamed) {
      if (rest.starts_with(entity.name)) {
        out.push_back(entity.value);
        consumed = entity.name.size();
        break;
      }
    }
    if (consumed == 0 && rest.starts_with("&#")) {
      size_t semicolon = rest.find(';', 2);
      if (semicolon != std::string_view::npos) {
        int code = 0;
        for (size_t k = 2; k < semicolon && rest[k] >= '0' && rest[k] <= '9'; ++k) {
          code = code * 10 + (rest[k] - '0');
          // Stopping here keeps a long run of digits from overflowing the int; the check below
          // then discards the value.
          if (code > kMaxCodepoint) break;
        }
        if (code > 0 && code <= kMaxCodepoint) AppendUtf8(out, code);
        consumed = semicolon + 1;
      }
    }
    if (consumed == 0) {
      out.push_back(in[i++]);
      continue;
    }
    if (i == 0) token.fromEntity = true;
    // Scanning resumes after the whole entity, so output is never decoded twice: "&amp;lt;" gives
    // "&lt;", not "<".
    i += consumed;
  }
  token.text = std::move(out);
}

// Cuts the input first and decodes entities afterwards, so an entity can't split a token or open a
// tag. A double quote opens a string only at the start of a token. A string that is never closed
// runs to the end of the input and still comes back as a token; the next call reports the end.
TToken NextToken(TGetChar& source) {
  TToken token;
  int c = source.GetChar();
  while (c != -1 && IsTokenSpace(c)) c = source.GetChar();
  // A NUL reads as the end, as it would end the text.
  if (c == -1 || c == 0) {
    token.end = true;
    return token;
  }
  if (IsTokenBreak(c)) {
    token.text.push_back(static_cast<char>(c));
    return token;
  }
  if (c == '"') {
    token.quoted = true;
    for (c = source.GetChar(); c != -1 && c != '"'; c = source.GetChar()) AppendUtf8(token.text, c);
  } else {
    int count = 0;
    int last = 0;
    for (; c != -1 && !IsTokenSpace(c) && !IsTokenBreak(c); c = source.GetChar()) {
      AppendUtf8(token.text, c);
      ++count;
      last = c;
    }
    // For "b/>" this returns "b" and leaves '/' and '>' to be read in that order. The count must
    // be at least two: a lone "/" would otherwise be pushed back again on each call and the parse
    // would never advance.
    if (c == '>' && count >= 2 && last == '/') {
      // "name/>" reads as "name", "/", ">".
      token.text.pop_back();
      source.PushBack('/');
      source.PushBack('>');
    } else if (c != -1) {
      source.PushBack(c);
    }
  }
  if (token.text.find('&') != std::string::npos) DecodeEntities(token);
  return token;
}

bool IsMarkup(const TToken& token, std::string_view text) {
  return !token.quoted && !token.fromEntity && token.text == text;
}

}  // namespace

TGetChar::~TGetChar() = default;

// Pushed-back code points are served first, oldest first. The lead byte sets how many bytes follow
// and which of its bits count: E2 82 AC has two more bytes and mask 0x0F, so 2, then 0x82, then
// 0x20AC. A sequence cut off by the end of input is dropped and reads as the end.
int TGetChar::GetChar() {
  if (mPushback[0] != -1) {
    int c = mPushback[0];
    mPushback[0] = mPushback[1];
    mPushback[1] = -1;
    return c;
  }
  int b = GetByte();
  if (b < 0x80) return b;  // also -1 at the end
  if (b < 0xC0) return b & 0x7F;
  int extra = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  int codepoint = b & (0x3F >> extra);
  for (; extra > 0; --extra) {
    int next = GetByte();
    if (next < 0) return -1;
    codepoint = codepoint << 6 | (next & 0x3F);
  }
  return codepoint;
}

// A value of -1 marks a free slot, so the end of input can't be pushed back.
void TGetChar::PushBack(int codepoint) {
  if (mPushback[0] == -1) {
    mPushback[0] = codepoint;
  } else {
    mPushback[1] = codepoint;
  }
}

TGetCharFile::TGetCharFile(const str& path) : mFile(FileOpen(path, kFileModeRead)) {}

TGetCharFile::~TGetCharFile() { FileClose(mFile); }

void TGetCharFile::Rewind() {
  mPushback[0] = mPushback[1] = -1;
  FileSeek(mFile, 0, kSeekFromStart);
}

int TGetCharFile::GetByte() { return mFile == nullptr ? -1 : FileGetc(mFile); }

void TGetCharString::Rewind() {
  mPushback[0] = mPushback[1] = -1;
  mPosition = 0;
}

int TGetCharString::GetByte() {
  if (mBytes == nullptr || mPosition >= mLength) return -1;
  // Without the cast, bytes from 0x80 up could turn negative, and 0xFF would look like the end.
  return static_cast<unsigned char>(mBytes[mPosition++]);
}

TXmlNode::~TXmlNode() = default;

// The parent owns the child. The returned pointer stays valid while the vector grows, because only
// the owning pointers move.
TXmlNode* TXmlNode::AppendChild(std::unique_ptr<TXmlNode> child, const str& name) {
  child->mName = name;
  mChildren.push_back(std::move(child));
  return mChildren.back().get();
}

TXmlNode* TXmlNode::CreateChild(const str& name) {
  return AppendChild(std::make_unique<TXmlNode>(), name);
}

void TXmlNode::OnEndTag(const str& /*token*/) {}

// Tokens arrive without their white space, so any run of it becomes one space. Words on both sides
// of a child element join too: "x<b/>y" gives "x y".
void TXmlNode::AppendText(const str& text) {
  if (!mText.empty()) mText.push_back(' ');
  mText.append(text.c_str());
}

void TXmlNode::AddAttribute(const str& name, const str& value, bool quoted) {
  mAttributes.push_back({name, value, quoted});
}

// A closing tag ends the innermost open node whatever its name is; at the top level it ends the
// whole parse. A false result unwinds every level at once, and the nodes built so far stay in the
// tree.
bool TXmlNode::ParseContent(TGetChar& source, int depth) {
  while (true) {
    TToken token = NextToken(source);
    if (token.end) return false;
    if (!IsMarkup(token, "<")) {
      if (!token.text.empty()) AppendText(str(token.text.c_str()));
      continue;
    }

    // A tag: its name, then attributes up to '>'.
    TToken name = NextToken(source);
    if (name.end) return false;
    TXmlNode* child = nullptr;
    bool closing = !name.fromEntity && name.text.starts_with('/');
    bool special = false;
    // Tested before the child is created, so no node lies below the limit, while closing tags are
    // still read at the deepest level.
    if (!closing && depth + 1 > kXmlMaxDepth) {
      TSystem::DebugOut(FormatInt(kTooDeepMessage, kXmlMaxDepth));
      return false;
    }
    if (closing) {
      OnEndTag(str(name.text.c_str()));
    } else {
      child = CreateChild(str(name.text.c_str()));
      special = name.text == kDeclarationTag || name.text == kDocumentTypeTag ||
                name.text.starts_with(kCommentTag);
    }
    // Holds the last token that is not yet part of an attribute. In "<a x y=1 />", "y" replaces
    // "x", "=1" uses it up, and "/" is left to mark the element as empty. Clearing it after each
    // value keeps a value such as "/tmp" from being taken for that mark.
    std::string pending;
    bool inValue = false;
    while (true) {
      TToken token2 = NextToken(source);
      if (token2.end) return false;
      if (inValue) {
        if (child != nullptr) {
          child->AddAttribute(str(pending.c_str()), str(token2.text.c_str()), token2.quoted);
        }
        pending.clear();
        inValue = false;
      } else if (IsMarkup(token2, "=")) {
        inValue = true;
      } else if (IsMarkup(token2, ">")) {
        break;
      } else {
        pending = std::move(token2.text);
      }
    }
    if (closing) return true;
    if (child == nullptr) continue;
    if (special || pending.starts_with('/') || pending.starts_with('?')) {
      child->OnEndTag(str(pending.c_str()));
      continue;
    }
    if (!child->ParseContent(source, depth + 1)) return false;
  }
}

void TXmlNode::ParseSource(TGetChar& source) { ParseContent(source, 0); }

void TXmlNode::ParseFile(const str& path) {
  TGetCharFile source(path);
  TFile* file = source.GetHandle();
  if (file == nullptr) return;
  char magic[4];
  int got = FileRead(file, magic, sizeof magic);
  if (!IsZxml(magic, got < 0 ? 0 : static_cast<size_t>(got))) {
    // The check for the magic read bytes straight from the file, so without this the parser would
    // miss the start of the text.
    source.Rewind();
    ParseSource(source);
    return;
  }
  FileSeek(file, 0, kSeekFromStart);
  std::string bytes(static_cast<size_t>(std::max(file->GetLength(), 0)), '\0');
  int read = FileRead(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  ParseZxml(bytes.data(), read < 0 ? 0 : static_cast<size_t>(read));
}

void TXmlNode::ParseText(const str& text) {
  size_t length = static_cast<size_t>(text.ByteLength());
  if (IsZxml(text.c_str(), length)) {
    ParseZxml(text.c_str(), length);
    return;
  }
  TGetCharString source(text.c_str(), length);
  ParseSource(source);
}

void TXmlNode::ParseZxml(const void* container, size_t length) {
  std::string text;
  if (!UnpackZxml(container, length, text)) {
    TSystem::DebugOut(kBadContainerMessage);
    return;
  }
  // Goes straight to the parser, so a container inside a container is not unpacked again.
  TGetCharString source(text.data(), text.size());
  ParseSource(source);
}

TXmlNode* TXmlNode::FindChild(const str& name) const {
  for (const auto& child : mChildren) {
    if (child->mName == name) return child.get();
  }
  return nullptr;
}

bool TXmlNode::NextChild(str& name, TXmlNode*& child) {
  if (mChildCursor >= mChildren.size()) return false;
  child = mChildren[mChildCursor++].get();
  name = child->mName;
  return true;
}

void TXmlNode::GetAttribute(str& value, const str& name, bool* quoted) const {
  for (const auto& attribute : mAttributes) {
    if (attribute.name == name) {
      value = attribute.value;
      if (quoted) *quoted = attribute.quoted;
      return;
    }
  }
  // Overwrites whatever the caller had there. An attribute written as "" differs from a missing
  // one only by the quoted flag.
  value = str();
  if (quoted) *quoted = false;
}

bool TXmlNode::NextAttribute(str& name, str& value) {
  if (mAttributeCursor >= mAttributes.size()) return false;
  const TXmlAttribute& attribute = mAttributes[mAttributeCursor++];
  name = attribute.name;
  value = attribute.value;
  return true;
}

}  // namespace FW51
