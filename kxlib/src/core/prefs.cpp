/*
 * Keeps named byte values in numbered sections, one list of sections per install key, and stores
 * them in one file of enciphered chunks. The constructor takes the encryption key from the
 * settings and calls Load, which picks the install key and reads the chunk file or imports the
 * older XML form. The getters and setters then work on the sections of the chosen key through
 * "current", where section 0 is shared and user n has section n + 1. Save rewrites the whole file
 * from all the lists, including those of other install keys. When loading finds damage, the
 * original bytes stay in memory until Save has put them in a backup, and without that backup
 * nothing is overwritten.
 */
#include "core/prefs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/atomic_file.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/xml_node.h"

namespace FW51 {
namespace {

constexpr const char kInstallKeySetting[] = "installkey";
constexpr const char kUnknownInstallKey[] = "unknown";
constexpr const char kInstallFile[] = "install.txt";

constexpr const char kNoKeyMessage[] = "ERROR: No encryption key set before TPrefs construction!";
constexpr const char kDamagedMessage[] =
    "TPrefs: %s did not load completely (%s); it is kept as %s before the next save";
constexpr const char kNumberedBackup[] = "%s.%d";
constexpr const char kBackupMessage[] = "TPrefs: kept the unreadable %s as %s";
constexpr const char kNoBackupMessage[] =
    "TPrefs: could not keep the unreadable %s as a backup; not saving over it";
constexpr const char kSaveFailedMessage[] =
    "TPrefs: could not save %s; the previous file is unchanged";
constexpr const char kRefusedMessage[] = "TPrefs: value %s of user %d not stored: %s";
constexpr const char kKeyTooLongMessage[] = "TPrefs: install key too long to save";
constexpr const char kTooManySectionsMessage[] =
    "TPrefs: sections after index %d of install key %s not imported";

// Chunk tags as written; the reader looks only at the first letter.
constexpr const char kInstallKeyTag[] = "IKEY";
constexpr const char kUserTag[] = "USER";
constexpr const char kValueTag[] = "KVPR";
// Four tag bytes, then the payload length as four bytes, low byte first.
constexpr size_t kChunkHeadSize = 8;

// The older XML form.
constexpr const char kInstallElement[] = "install";
constexpr const char kInstallKeyAttribute[] = "kxinstallkey";
// With an encryption key set, the XML file is a wrapper: one element's "data" attribute holds the
// enciphered document, the other's its checksum.
constexpr const char kWrappedText[] = "data1";
constexpr const char kWrappedChecksum[] = "data2";
constexpr const char kWrappedAttribute[] = "data";

// The largest plain payload whose enciphered form (whole 8-byte blocks, 1 to 8 padding bytes)
// still fits a chunk.
constexpr size_t kMaxPlainPayload = TPrefs::kMaxChunkLength - 1;
constexpr size_t kMaxNameField = 0xFFFF;  // name bytes and their zero byte, a u16

str ToStr(std::string_view text) { return str(text.data(), static_cast<int>(text.size())); }

// The text up to the first zero byte.
str TextOf(std::string_view bytes) {
  // Without a zero byte find gives npos, and the minimum then takes the whole text.
  return ToStr(bytes.substr(0, std::min(bytes.size(), bytes.find('\0'))));
}

str Lower(str text) {
  text.ToLower();
  return text;
}

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended, and widens the top
// byte before its shift because 0x80 << 24 does not fit an int.
uint32_t ReadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t ReadLe16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void AppendLe32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// Writes the low 16 bits and drops the rest, so the value must not be above 0xFFFF.
void AppendLe16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
}

// The whole file; false when it cannot be opened.
bool ReadWholeFile(const str& path, std::string& out) {
  out.clear();
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  const int length = file.GetLength();
  if (length <= 0) return true;
  out.resize(static_cast<size_t>(length));
  // Keeps just the bytes that arrived; a failed read leaves an empty string but still returns
  // true, which Load treats as a damaged file, not a missing one.
  out.resize(static_cast<size_t>(std::max(0, file.Read(out.data(), out.size()))));
  return true;
}

// A chunk as read: the tag's first letter and the plain payload.
struct TChunk {
  char tag = 0;
  std::string payload;
};

// kEnd means the bytes ran out exactly between two chunks; a partial head, an impossible length or
// a failed decipherment is kBad.
enum class TChunkRead { kChunk, kEnd, kBad };

// Tells the two file forms apart by the first byte after an optional byte order mark: a chunk file
// starts with the "I" of its install key tag, XML with "<".
bool IsXmlStart(std::string_view bytes) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
  }
  return !bytes.empty() && bytes.front() == '<';
}

// The element's children that are elements (not declarations or comments).
std::vector<TXmlNode*> ChildElements(TXmlNode& node) {
  std::vector<TXmlNode*> children;
  // The iterator's position is kept in the node, so it is rewound before each walk.
  node.ResetChildIterator();
  str name;
  TXmlNode* child = nullptr;
  while (node.NextChild(name, child)) {
    if (!name.IsEmpty() && name.c_str()[0] != '?' && name.c_str()[0] != '!') {
      children.push_back(child);
    }
  }
  return children;
}

str AttributeOf(const TXmlNode& node, const char* name) {
  str value;
  node.GetAttribute(value, name);
  return value;
}

}  // namespace

TPrefsBase::~TPrefsBase() = default;

// The encryption key must be in the settings before construction, because the cipher is built from
// it here; a later change of the setting does not reach this object. An empty key is reported but
// loading goes on. Load comes last, as it needs the cipher, the path and the provisional install
// key.
TPrefs::TPrefs(bool writable)
    : cipher(TPlatform::GetSetting(kEncryptionKeySetting, "")),
      keyText(TPlatform::GetSetting(kEncryptionKeySetting, "")),
      path(kPath),
      writable(writable) {
  if (keyText.IsEmpty()) TSystem::DebugOut(kNoKeyMessage);
  installKey = TPlatform::GetSetting(kInstallKeySetting, "");
  if (installKey.IsEmpty()) installKey = kUnknownInstallKey;
  Load();
}

TPrefs::~TPrefs() = default;

// XORs the bytes into a 32-bit word, byte i shifted by 8 * (i % 4): "abc" gives 0x00636261. Bytes
// are sign-extended first, so 0x80 at position 1 contributes 0xFFFF8000 and also changes the bytes
// above its own. Checksums in existing files depend on that, and treating bytes as unsigned would
// reject files with non-ASCII text.
uint32_t TPrefs::XmlChecksum(std::string_view text) {
  uint32_t sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t extended =
        static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
    sum ^= extended << (8 * (i % 4));
  }
  return sum;
}

// Keeps the first reason, the one nearest the cause; the flag stays set until Save has made the
// backup.
void TPrefs::MarkDamaged(const char* reason) {
  if (!damaged) damageReason = reason;
  damaged = true;
}

// Tries the plain backup name, then the numbered ones, and returns the first that cannot be
// opened, taken as free, or that already holds these bytes. The result is empty when every name is
// taken by other contents.
str TPrefs::BackupPathFor(const std::string& bytes) {
  for (int n = 0; n <= kMaxNumberedBackups; ++n) {
    const str backup = n == 0 ? str(kBackupPath) : str::Format(kNumberedBackup, kBackupPath, n);
    std::string kept;
    if (!ReadWholeFile(backup, kept) || kept == bytes) return backup;
  }
  return str();
}

// Chooses the install key, then reads the file. Text in install.txt overrides the key from the
// settings, an existing but empty install.txt means the key stored in the preferences file is
// adopted, and a missing one leaves the settings' key.
void TPrefs::Load() {
  std::string installText;
  const bool installExists = ReadWholeFile(kInstallFile, installText);
  if (!installText.empty()) installKey = ToStr(installText);
  const bool adoptStoredKey = installExists && installText.empty();
  installKey = Lower(installKey);
  // Set before the file is opened, so that the getters and setters have a list to work on when
  // there is no file.
  current = &Sections(installKey);

  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return;
  // An empty file is not a missing one: something cut it short.
  const bool xml = IsXmlStart(bytes);
  if (bytes.empty()) {
    MarkDamaged("it is empty");
  } else if (xml) {
    ImportXml(installExists, installText);
  } else {
    LoadChunks(bytes, adoptStoredKey);
  }
  if (damaged) {
    const str backup = BackupPathFor(bytes);
    TSystem::DebugOut(str::Format(kDamagedMessage, path.c_str(), damageReason,
                                  backup.IsEmpty() ? "nothing" : backup.c_str()));
    // What was read before the damage stays usable, and the original bytes wait here for
    // KeepBackup.
    damagedFile = std::move(bytes);
  }
  // Replaces the XML by the chunk form at once. This comes after the damage handling, so that a
  // damaged XML file is backed up before it is overwritten.
  if (xml) Save();
}

// Reads the chunks in the order BuildFile writes them: the active install key first, then for each
// list its key, its section chunks and their values. "reading" and "index" say where the next
// value goes. Damage ends the reading, except for a value without a section, which is skipped;
// everything stored up to then is kept.
void TPrefs::LoadChunks(std::string_view bytes, bool adoptStoredKey) {
  // Reads one chunk off the front of the bytes, deciphering every payload but a USER one.
  const auto readChunk = [this, &bytes](TChunk& chunk) {
    if (bytes.empty()) return TChunkRead::kEnd;
    if (bytes.size() < kChunkHeadSize) return TChunkRead::kBad;
    const uint32_t length = ReadLe32(bytes.data() + 4);
    // The subtraction cannot wrap, since at least 8 bytes are there, whereas adding 8 to a length
    // from the file could.
    if (length == 0 || length > kMaxChunkLength || bytes.size() - kChunkHeadSize < length) {
      return TChunkRead::kBad;
    }
    chunk.tag = bytes[0];
    const std::string_view payload = bytes.substr(kChunkHeadSize, length);
    bytes.remove_prefix(kChunkHeadSize + length);
    if (chunk.tag == kUserTag[0]) {
      chunk.payload.assign(payload);
      return TChunkRead::kChunk;
    }
    // Deciphering pads a partial block, so the room is the length rounded up to whole blocks.
    chunk.payload.assign((length + 7) / 8 * 8, '\0');
    const int result =
        cipher.Decrypt(payload.data(), static_cast<int>(length), chunk.payload.data(),
                       static_cast<int>(chunk.payload.size()), 0);
    // BuildFile gives each enciphered payload at least a zero byte, so an empty result is damage
    // too.
    if (result != 0 || cipher.GetLastLength() < 1) return TChunkRead::kBad;
    chunk.payload.resize(static_cast<size_t>(cipher.GetLastLength()));
    return TChunkRead::kChunk;
  };

  TChunk chunk;
  if (readChunk(chunk) != TChunkRead::kChunk || chunk.tag != kInstallKeyTag[0]) {
    MarkDamaged("it does not begin with an install key");
    return;
  }
  str readingKey = Lower(TextOf(chunk.payload));
  // "installKey" decides which list the getters use, "readingKey" which list is being filled; they
  // differ when the file holds values of other install keys.
  if (adoptStoredKey) installKey = readingKey;
  current = &Sections(installKey);
  std::vector<TSection>* reading = &Sections(readingKey);
  size_t index = 0;

  for (;;) {
    const TChunkRead read = readChunk(chunk);
    if (read == TChunkRead::kEnd) return;
    if (read == TChunkRead::kBad)
      return MarkDamaged("a chunk is cut short or cannot be deciphered");
    const std::string_view payload = chunk.payload;
    switch (chunk.tag) {
      case kUserTag[0]:
        if (payload.size() < 2) return MarkDamaged("a section chunk is too short");
        index = ReadLe16(payload.data());
        // The index comes unciphered from the file and sets the size of the list, so it is limited
        // before the resize.
        if (index > static_cast<size_t>(kMaxSectionIndex)) {
          return MarkDamaged("a section index is above 1024");
        }
        // Grows but never shrinks, so a lower index arriving later drops no sections; skipped
        // indexes become empty sections.
        if (reading->size() <= index) reading->resize(index + 1);
        break;
      case kValueTag[0]: {
        if (payload.size() < 2) return MarkDamaged("a value chunk is too short");
        // The first two bytes give the length of the name with its zero byte, and the value takes
        // the rest. For "lang" = "en" stored as text, the field is 5, the payload 2 + 5 + 3 = 10
        // bytes, and the value starts at byte 7.
        const size_t nameField = ReadLe16(payload.data());
        if (payload.size() < nameField + 2) return MarkDamaged("a value chunk is too short");
        if (index >= reading->size()) {
          // No section chunk made this section: the value belongs nowhere and is skipped.
          MarkDamaged("a value names a section that does not exist");
          break;
        }
        const std::string_view value = payload.substr(2 + nameField);
        (*reading)[index][TextOf(payload.substr(2, nameField))] =
            TValue(value.begin(), value.end());
        break;
      }
      case kInstallKeyTag[0]:
        // Later key chunks switch the list being filled and leave the active install key alone.
        readingKey = Lower(TextOf(payload));
        reading = &Sections(readingKey);
        break;
      default:
        return MarkDamaged("a chunk has an unknown tag");
    }
  }
}

// Without an encryption key the file is parsed as plain XML and the result is true even for a
// useless document; ImportXml finds that out by the missing install element.
bool TPrefs::ReadXmlDocument(TXmlNode& document) {
  if (keyText.IsEmpty()) {
    document.ParseFile(path);
    return true;
  }
  TXmlNode file;
  file.ParseFile(path);
  const TXmlNode* text = file.FindChild(kWrappedText);
  const TXmlNode* checksum = file.FindChild(kWrappedChecksum);
  if (!text || !checksum) return false;
  const str encoded = AttributeOf(*text, kWrappedAttribute);
  const int length = encoded.ByteLength();
  // A first call without a buffer returns the room needed; the second deciphers and returns 0 on
  // success.
  const int needed = cipher.Decrypt(encoded.c_str(), length, nullptr, 0, 1);
  if (needed <= 0) return false;
  std::string plain(static_cast<size_t>(needed), '\0');
  if (cipher.Decrypt(encoded.c_str(), length, plain.data(), needed, 1) != 0) return false;
  plain.resize(static_cast<size_t>(cipher.GetLastLength()));
  // Written signed or unsigned: both name the same 32 bits.
  const uint32_t expected = static_cast<uint32_t>(
      std::strtoll(AttributeOf(*checksum, kWrappedAttribute).c_str(), nullptr, 10));
  // The expected value keeps the low 32 bits of the number, so "-1" and "4294967295" both mean
  // 0xFFFFFFFF.
  if (XmlChecksum(plain) != expected) return false;
  document.ParseText(TextOf(plain));
  return true;
}

void TPrefs::ImportXml(bool installExists, const std::string& installText) {
  TXmlNode document;
  if (!ReadXmlDocument(document)) {
    MarkDamaged("its wrapper is incomplete or its checksum is wrong");
    return;
  }
  std::vector<TXmlNode*> installs;
  for (TXmlNode* child : ChildElements(document)) {
    if (child->GetName() == str(kInstallElement)) installs.push_back(child);
  }
  if (installs.empty()) {
    MarkDamaged("it holds no install element");
    return;
  }

  if (installExists && installText.empty()) {
    installKey = Lower(AttributeOf(*installs.front(), kInstallKeyAttribute));
  } else if (!installText.empty()) {
    installKey = Lower(ToStr(installText));
  }
  for (TXmlNode* install : installs) {
    const str key = Lower(AttributeOf(*install, kInstallKeyAttribute));
    std::vector<TSection>& sections = Sections(key);
    const std::vector<TXmlNode*> elements = ChildElements(*install);
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i > static_cast<size_t>(kMaxSectionIndex)) {
        TSystem::DebugOut(str::Format(kTooManySectionsMessage, kMaxSectionIndex, key.c_str()));
        break;
      }
      // Grown, never shrunk: an earlier element of the same key keeps its sections.
      if (sections.size() < i + 1) sections.resize(i + 1);
      TXmlNode& element = *elements[i];
      element.ResetAttributeIterator();
      str name;
      str value;
      while (element.NextAttribute(name, value)) {
        // Takes in the terminating zero, so an imported value has the same form as one stored by
        // SetString.
        const std::string_view text(value.c_str(), static_cast<size_t>(value.ByteLength()) + 1);
        const size_t field = static_cast<size_t>(name.ByteLength()) + 1;
        // Such a value is left out because it would not fit a chunk, and BuildFile would then fail
        // for the whole file.
        if (field > kMaxNameField || 2 + field + text.size() > kMaxPlainPayload) continue;
        sections[i][name] = TValue(text.begin(), text.end());
      }
    }
  }
  // Looked up again, because the install key may have changed since Load set the pointer.
  current = &Sections(installKey);
}

// Section chunks are written as they are, the others enciphered. On failure "out" may end in a
// half-written chunk, so the caller must discard it.
bool TPrefs::AppendChunk(std::string& out, const char* tag, std::string_view plain) {
  out.append(tag, 4);
  if (tag[0] == kUserTag[0]) {
    AppendLe32(out, static_cast<uint32_t>(plain.size()));
    out.append(plain);
    return true;
  }
  // Rounds up to whole blocks with at least one byte of padding: 13 bytes become 16, and 16 become
  // 24.
  const size_t length = plain.size() - plain.size() % 8 + 8;
  if (length > kMaxChunkLength) return false;
  // The tag is already in "out"; the payload starts after the four length bytes still to come.
  const size_t start = out.size() + 4;
  AppendLe32(out, static_cast<uint32_t>(length));
  out.resize(start + length);
  // The length in the head was written beforehand, so the cipher must produce exactly that many
  // bytes.
  return cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data() + start,
                        static_cast<int>(length), 0) == 0 &&
         static_cast<size_t>(cipher.GetLastLength()) == length;
}

bool TPrefs::BuildFile(std::string& out) {
  const auto keyChunk = [&](const str& key) {
    const std::string text(key.c_str(), static_cast<size_t>(key.ByteLength()) + 1);
    return AppendChunk(out, kInstallKeyTag, text);
  };
  // The active key goes first on its own and is repeated before its list; LoadChunks relies on
  // this first chunk when it adopts the stored key.
  if (!keyChunk(installKey)) return false;
  for (const auto& [key, sections] : stores) {
    if (!keyChunk(key)) return false;
    // Empty sections are written too, because the number of sections gives the user count and
    // their positions the user numbers.
    for (size_t c = 0; c < sections.size(); ++c) {
      std::string index;
      AppendLe16(index, static_cast<uint32_t>(c));
      AppendChunk(out, kUserTag, index);
      for (const auto& [name, value] : sections[c]) {
        std::string plain;
        AppendLe16(plain, static_cast<uint32_t>(name.ByteLength() + 1));
        plain.append(name.c_str(), static_cast<size_t>(name.ByteLength()) + 1);
        plain.append(reinterpret_cast<const char*>(value.data()), value.size());
        if (!AppendChunk(out, kValueTag, plain)) return false;
      }
    }
  }
  return true;
}

bool TPrefs::KeepBackup() {
  // An earlier backup that differs stays; the same bytes kept before need no second copy.
  const str backup = BackupPathFor(damagedFile);
  if (backup.IsEmpty()) return false;
  std::string kept;
  // The path may be free or already hold these bytes, and only the first case needs writing.
  if (!ReadWholeFile(backup, kept) || kept != damagedFile) {
    if (!WriteFileAtomically(backup, damagedFile)) return false;
  }
  TSystem::DebugOut(str::Format(kBackupMessage, path.c_str(), backup.c_str()));
  damagedFile.clear();
  return true;
}

// Builds all bytes before touching a file, so a failure there changes nothing on disk. A damaged
// original must be backed up before it is replaced; if the final write then fails, the flag is
// already cleared, since the backup exists and need not be made again.
bool TPrefs::Save() {
  if (!writable) return false;
  std::string bytes;
  if (!BuildFile(bytes)) {
    TSystem::DebugOut(kKeyTooLongMessage);
    return false;
  }
  if (damaged) {
    if (!KeepBackup()) {
      TSystem::DebugOut(str::Format(kNoBackupMessage, path.c_str()));
      return false;
    }
    damaged = false;
  }
  if (!WriteFileAtomically(path, bytes)) {
    TSystem::DebugOut(str::Format(kSaveFailedMessage, path.c_str()));
    return false;
  }
  return true;
}

// The result points into the current list, so it must not be kept across a call that stores a
// value or deletes a user.
const TPrefs::TSection* TPrefs::FindSection(int user) const {
  if (user < kSharedUser) return nullptr;
  const size_t index = static_cast<size_t>(user + 1);
  return index < current->size() ? &(*current)[index] : nullptr;
}

// Refuses whatever could not be saved and loaded again: the user limit keeps the index within what
// LoadChunks accepts, and the size limit keeps the enciphered value within one chunk. Missing
// sections are created up to the one needed, so storing for user 3 in an empty list makes five
// sections and a user count of 4.
bool TPrefs::StoreValue(const str& name, TValue value, int user) {
  const char* refusal = nullptr;
  const size_t field = static_cast<size_t>(name.ByteLength()) + 1;
  if (user < kSharedUser || user >= kMaxSectionIndex) {
    refusal = "no such user";
  } else if (field > kMaxNameField || 2 + field + value.size() > kMaxPlainPayload) {
    refusal = "too large for the file";
  }
  if (refusal) {
    TSystem::DebugOut(str::Format(kRefusedMessage, name.c_str(), user, refusal));
    return false;
  }
  const size_t index = static_cast<size_t>(user + 1);
  if (current->size() <= index) current->resize(index + 1);
  (*current)[index][name] = std::move(value);
  return true;
}

int TPrefs::GetUserCount() { return current->empty() ? 0 : static_cast<int>(current->size()) - 1; }

// Later users move down by one: after user 1 is deleted, the former user 2 answers as user 1.
// Nothing is written until the next save.
void TPrefs::DeleteUser(int user) {
  // The shared section is no user's.
  if (user < 0 || user >= GetUserCount()) return;
  current->erase(current->begin() + user + 1);
}

// Integers are stored as decimal text, so the default makes the same trip through text and back,
// and GetString can read the same value.
int TPrefs::GetInt(const str& name, int defaultValue, int user) {
  return GetString(name, Format("%d", defaultValue), user).ToInt();
}

void TPrefs::SetInt(const str& name, int value, int user, bool saveNow) {
  SetString(name, Format("%d", value), user, saveNow);
}

// The default covers a missing section as well as a missing name. A binary value read this way
// ends at its first zero byte.
str TPrefs::GetString(const str& name, const str& defaultValue, int user) {
  const TSection* section = FindSection(user);
  if (!section) return defaultValue;
  const auto it = section->find(name);
  if (it == section->end()) return defaultValue;
  return TextOf(
      std::string_view(reinterpret_cast<const char*>(it->second.data()), it->second.size()));
}

// Stores the terminating zero with the text. A refused value triggers no save, and a failed save
// is reported by Save's message, not to the caller.
void TPrefs::SetString(const str& name, const str& text, int user, bool saveNow) {
  const auto* bytes = reinterpret_cast<const int8_t*>(text.c_str());
  if (StoreValue(name, TValue(bytes, bytes + text.ByteLength() + 1), user) && saveNow) Save();
}

// Copies the value whole or not at all. A null or too small buffer gets the length needed, so a
// caller can ask first and allocate. -1 means the section lacks the name; 0 means the value was
// copied, or that the user has no section, and then the buffer is untouched.
int TPrefs::GetBinary(const str& name, void* buffer, int capacity, int user) {
  const TSection* section = FindSection(user);
  if (!section) return 0;
  const auto it = section->find(name);
  if (it == section->end()) return -1;
  const int length = static_cast<int>(it->second.size());
  if (!buffer || capacity < length) return length;
  if (length > 0) std::memcpy(buffer, it->second.data(), static_cast<size_t>(length));
  return 0;
}

// A length of 0 stores an empty value, even with a null pointer; a negative length, or a null
// pointer with a positive length, is refused.
void TPrefs::SetBinary(const str& name, const void* bytes, int length, int user, bool saveNow) {
  if (length < 0 || (!bytes && length > 0)) {
    TSystem::DebugOut(str::Format(kRefusedMessage, name.c_str(), user, "no bytes"));
    return;
  }
  const auto* begin = static_cast<const int8_t*>(bytes);
  TValue value = length > 0 ? TValue(begin, begin + length) : TValue();
  if (StoreValue(name, std::move(value), user) && saveNow) Save();
}

}  // namespace FW51
