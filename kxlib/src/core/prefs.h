#pragma once
// The preferences store: the player's saved values, in sections (one shared section and one per
// user) filed under an install key, so that several installations can share one file. The file
// "user:prefs.dat" is a sequence of chunks, each an 8-byte head (a tag "IKEY", "USER" or "KVPR"
// and a little-endian payload length of 1 to 0x400000) and its payload; every payload but the
// USER section index is enciphered with the stored-data cipher keyed by "encryptionkey". The
// older XML form of the file is imported and rewritten in the chunk form.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/encrypt.h"
#include "core/str.h"

namespace FW51 {

class TXmlNode;

// The store as the engine's users see it. User numbers: -1 the shared section, n >= 0 user n.
class TPrefsBase {
 public:
  TPrefsBase() = default;
  TPrefsBase(const TPrefsBase&) = delete;
  TPrefsBase& operator=(const TPrefsBase&) = delete;
  virtual ~TPrefsBase();

  // Sections of the current install key less the shared one; 0 when there are none.
  virtual int GetUserCount() = 0;
  // Removes user n (n < GetUserCount); later users move down by one.
  virtual void DeleteUser(int user) = 0;
  // The leading decimal integer of the value's text (0 when none); the default when absent.
  virtual int GetInt(const str& name, int defaultValue, int user) = 0;
  virtual void SetInt(const str& name, int value, int user, bool saveNow) = 0;
  // The value's text; the default when the user's section or the name is absent.
  virtual str GetString(const str& name, const str& defaultValue, int user) = 0;
  // Makes the sections up to the user's when missing; saves at once when saveNow.
  virtual void SetString(const str& name, const str& text, int user, bool saveNow) = 0;
  // 0 when the user's section is absent, -1 when the name is; the value's length when the
  // buffer is null or smaller than it; else copies the value and answers 0.
  virtual int GetBinary(const str& name, void* buffer, int capacity, int user) = 0;
  virtual void SetBinary(const str& name, const void* bytes, int length, int user,
                         bool saveNow) = 0;
  // Writes the whole file (writable stores only); true when it was written.
  virtual bool Save() = 0;
};

class TPrefs : public TPrefsBase {
 public:
  using TValue = std::vector<int8_t>;
  using TSection = std::map<str, TValue>;
  using TStores = std::map<str, std::vector<TSection>>;

  static constexpr const char* kPath = "user:prefs.dat";
  // Where a file that did not load completely is kept before a save replaces it. A backup that
  // holds other bytes is never replaced: the next one is "user:prefs.dat.bak.1", then ".2", up
  // to kMaxNumberedBackups; with all of them taken the store is not saved.
  static constexpr const char* kBackupPath = "user:prefs.dat.bak";
  static constexpr int kMaxNumberedBackups = 99;
  static constexpr int kSharedUser = -1;
  // The highest section index a file may hold, so users 0 to 1023.
  static constexpr int kMaxSectionIndex = 1024;
  static constexpr uint32_t kMaxChunkLength = 0x400000;

  // Keys the cipher with "encryptionkey" and loads the file (a missing one is an empty store).
  explicit TPrefs(bool writable);
  // Does not save.
  ~TPrefs() override;

  int GetUserCount() override;
  void DeleteUser(int user) override;
  int GetInt(const str& name, int defaultValue, int user) override;
  void SetInt(const str& name, int value, int user, bool saveNow) override;
  str GetString(const str& name, const str& defaultValue, int user) override;
  void SetString(const str& name, const str& text, int user, bool saveNow) override;
  int GetBinary(const str& name, void* buffer, int capacity, int user) override;
  void SetBinary(const str& name, const void* bytes, int length, int user, bool saveNow) override;
  // Builds the file in memory, keeps an unreadable old file as a backup first, then writes a
  // temporary file beside the old one, syncs it and renames it over: a failed or interrupted
  // save leaves the previous file whole.
  bool Save() override;

  // Every install key's sections, and the key the accessors use.
  const TStores& GetStores() const { return stores; }
  const str& GetInstallKey() const { return installKey; }
  // The checksum of the deciphered text of the wrapped XML form: each byte, sign-extended,
  // shifted left by 8 * (index mod 4) bits and combined with exclusive or.
  static uint32_t XmlChecksum(std::string_view text);

 private:
  void Load();
  void LoadChunks(std::string_view bytes, bool adoptStoredKey);
  void ImportXml(bool installExists, const std::string& installText);
  // The document the older XML form holds, unwrapped when a key is set; false when it holds
  // none (a wrapper without its parts or with a wrong checksum).
  bool ReadXmlDocument(TXmlNode& document);
  // Marks the file as not loaded completely; Load traces the first reason.
  void MarkDamaged(const char* reason);
  // The backup that holds these bytes already, else the first free backup name; empty when
  // every name holds other bytes.
  static str BackupPathFor(const std::string& bytes);
  // Keeps the damaged file's bytes as a backup; false when it cannot.
  bool KeepBackup();
  bool BuildFile(std::string& out);
  bool AppendChunk(std::string& out, const char* tag, std::string_view plain);
  // Stores the value in the user's section, making the sections up to it; false (traced) when
  // the user number or the value's size cannot be kept in the file.
  bool StoreValue(const str& name, TValue value, int user);
  // The user's section of the current install key, null when absent.
  const TSection* FindSection(int user) const;
  std::vector<TSection>& Sections(const str& key) { return stores[key]; }

  TEncrypt cipher;
  TStores stores;
  std::vector<TSection>* current = nullptr;
  str keyText;
  str path;
  str installKey;
  bool writable = false;
  // The file on disk did not load completely: why, and its bytes until they are kept.
  bool damaged = false;
  const char* damageReason = "";
  std::string damagedFile;
};

}  // namespace FW51
