#pragma once
// A small XML tree with its own tolerant parser, for the older XML form of stored data. It reads
// UTF-8 from an engine file or from memory through a character source, never fails, and keeps
// whatever it could read. Nesting deeper than kXmlMaxDepth ends the parse.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/str.h"

namespace FW51 {

class TFile;

// A source of bytes decoded as UTF-8 code points, with room to push two back.
class TGetChar {
 public:
  TGetChar() = default;
  virtual ~TGetChar();
  TGetChar(const TGetChar&) = delete;
  TGetChar& operator=(const TGetChar&) = delete;

  // Back to the first byte; pushed-back code points are dropped.
  virtual void Rewind() = 0;
  // The next byte as 0 to 255, -1 at the end.
  virtual int GetByte() = 0;

  // The next code point, -1 at the end. Continuation bytes are not checked; one met on its own
  // comes back with its top bit cleared.
  int GetChar();
  // Returns a code point to the source; the first pushed is read first (two at most).
  void PushBack(int codepoint);

 protected:
  int mPushback[2] = {-1, -1};
};

// Bytes of a file opened for reading; reads as empty when it could not be opened.
class TGetCharFile : public TGetChar {
 public:
  explicit TGetCharFile(const str& path);
  ~TGetCharFile() override;

  void Rewind() override;
  int GetByte() override;
  // Null when the open failed.
  TFile* GetHandle() const { return mFile; }

 private:
  TFile* mFile = nullptr;
};

// Bytes of a block of memory the caller keeps alive.
class TGetCharString : public TGetChar {
 public:
  TGetCharString(const char* bytes, size_t length) : mBytes(bytes), mLength(length) {}

  void Rewind() override;
  int GetByte() override;

 private:
  const char* mBytes;
  size_t mPosition = 0;
  size_t mLength;
};

struct TXmlAttribute {
  str name;
  str value;
  bool quoted = false;  // the value was written in double quotes
};

class TXmlNode {
 public:
  TXmlNode() = default;
  virtual ~TXmlNode();
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;

  // Parsing steps a subclass can take over to build another tree.
  // A new child appended to the children; its content is parsed into it (null: none is).
  virtual TXmlNode* CreateChild(const str& name);
  // A closing tag ended this node's content, or this element was empty.
  virtual void OnEndTag(const str& token);
  // Adds a word of text, after one space when the text is not empty.
  virtual void AppendText(const str& text);
  virtual void AddAttribute(const str& name, const str& value, bool quoted);

  // Parse XML into this node: top-level elements become its children. A file or text that
  // begins with "ZXML" is unpacked first.
  void ParseFile(const str& path);
  void ParseText(const str& text);
  void ParseZxml(const void* container, size_t length);

  // The first child of that name, or null.
  TXmlNode* FindChild(const str& name) const;
  void ResetChildIterator() { mChildCursor = 0; }
  // The child at the cursor, then the cursor moves on; false at the end.
  bool NextChild(str& name, TXmlNode*& child);
  str GetText() const { return str(mText.c_str()); }
  const str& GetName() const { return mName; }
  size_t GetChildCount() const { return mChildren.size(); }
  // The value of the first attribute of that name; "" (and quoted false) when there is none.
  void GetAttribute(str& value, const str& name, bool* quoted = nullptr) const;
  void ResetAttributeIterator() { mAttributeCursor = 0; }
  bool NextAttribute(str& name, str& value);

 protected:
  // Gives the child its name, appends it and returns it (for CreateChild of a subclass).
  TXmlNode* AppendChild(std::unique_ptr<TXmlNode> child, const str& name);

 private:
  // Parses content into this node until its closing tag or the end of input; false when the
  // input ended.
  bool ParseContent(TGetChar& source, int depth);
  void ParseSource(TGetChar& source);

  std::string mText;  // kept as a growable buffer: text is appended word by word
  str mName;
  std::vector<std::unique_ptr<TXmlNode>> mChildren;
  size_t mChildCursor = 0;
  std::vector<TXmlAttribute> mAttributes;
  size_t mAttributeCursor = 0;
};

}  // namespace FW51
