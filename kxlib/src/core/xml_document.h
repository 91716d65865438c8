#pragma once
// XML documents of the engine and the game: TinyXML documents that load from and save to engine
// files, accept the ZXML container, keep a UTF-8 byte-order mark across a load and a save, and
// refuse nesting deeper than TinyXML's recursive parser can safely take.
#include <tinyxml.h>

#include "core/str.h"

namespace FW51 {

class TFile;

// Error numbers of a document (GetErrorId). TinyXML's own enumeration numbers them differently;
// these are the engine's.
enum TXmlError : int {
  kXmlNoError = 0,
  kXmlErrorGeneral = 1,
  kXmlErrorOpeningFile = 2,  // also a short read
  kXmlErrorOutOfMemory = 3,
  kXmlErrorParsingElement = 4,
  kXmlErrorFailedToReadElementName = 5,
  kXmlErrorReadingElementValue = 6,
  kXmlErrorReadingAttributes = 7,
  kXmlErrorParsingEmpty = 8,
  kXmlErrorReadingEndTag = 9,
  kXmlErrorParsingUnknown = 10,
  kXmlErrorParsingComment = 11,
  kXmlErrorParsingDeclaration = 12,
  kXmlErrorDocumentEmpty = 13,
  kXmlErrorEmbeddedNull = 14,
  kXmlErrorParsingCdata = 15,
  kXmlErrorDocumentTopOnly = 16,
  kXmlErrorBadContainer = 17,  // a ZXML header or stream that does not hold what it says
  kXmlErrorTooDeep = 18,       // elements nested deeper than kXmlMaxDepth
};

// The deepest element nesting a document may have.
inline constexpr int kXmlMaxDepth = 256;

// How deeply TinyXML's parser would nest elements while reading this NUL-terminated text with
// that encoding, following its reading rules exactly. Stops early and answers limit + 1 once
// the depth passes limit.
int ScanTinyXmlDepth(const char* text, TiXmlEncoding encoding, int limit);

class TXmlDocument : public TiXmlDocument {
 public:
  TXmlDocument() = default;
  // A document whose value (its file name) is the path, for LoadFileByValue.
  explicit TXmlDocument(const str& path) : TiXmlDocument(path.c_str()) {}

  // LoadFileByName with the document's value.
  bool LoadFileByValue(TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
  // Sets the value to the path and loads the file (error 2 when it cannot be opened).
  bool LoadFileByName(const str& path, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
  // Loads plain or ZXML-packed XML from an open handle; true when the document holds no error.
  // Line ends are folded to line feeds.
  bool LoadFileByHandle(TFile* handle, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);
  // Prints the document (the byte-order mark first when it was read with one) through the
  // handle; false when the handle is not open or not every byte was written.
  bool SaveFileByHandle(TFile* handle) const;
  // The printed document, "" when printing failed.
  static str PrintToString(const TXmlDocument& document);

  // TinyXML's parse, after a depth check (kXmlErrorTooDeep) and with the byte-order mark noted.
  const char* Parse(const char* text, TiXmlParsingData* data = nullptr,
                    TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;

  // The error as a TXmlError number, 0 without an error.
  int GetErrorId() const;
  bool HasByteOrderMark() const { return mByteOrderMark; }
  void SetByteOrderMark(bool on) { mByteOrderMark = on; }

 private:
  // Clears any error and sets the engine's error number.
  void SetEngineError(int error);

  int mEngineError = kXmlNoError;  // set when the error is one TinyXML has no number for
  bool mByteOrderMark = false;
};

}  // namespace FW51
