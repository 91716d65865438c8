/*
 * Keeps score tables, players and medals in memory and mirrors them in one enciphered XML file.
 * The constructor reads the settings and calls Load, which verifies the checksum, deciphers the
 * body and fills the maps of TData; Save prints the maps, enciphers the text, appends the
 * enciphered checksum and replaces the file. SubmitScore and GetPlayerScore work on the player and
 * table last given to SetString, so that call comes first. A file that fails to load is held in
 * memory and written to the backup path before a save may replace it.
 */
#include "platform/kx_hiscores.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "core/atomic_file.h"
#include "core/encrypt.h"
#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "core/xml_document.h"

namespace FW51 {
namespace {

constexpr const char kVersionSetting[] = "version";

constexpr const char kNoKeyMessage[] =
    "ERROR: No encryption key set before TKxHiscores construction!";
constexpr const char kChecksumMessage[] =
    "HiScores: Checksum did not match! Ignoring saved score data.";
constexpr const char kUnreadableMessage[] =
    "HiScores: Saved score data could not be read! Ignoring saved score data.";
constexpr const char kBackupMessage[] = "HiScores: Kept the unreadable score file as %s";
constexpr const char kNoBackupMessage[] =
    "HiScores: Could not keep the unreadable score file as %s; scores not saved";
constexpr const char kSaveFailedMessage[] = "HiScores: Could not write %s";

constexpr const char kDeclaration[] = "<?xml version=\"1.0\" ?>\n";

// Elements and attributes of the file's text.
constexpr const char kUserElement[] = "user";
constexpr const char kPlayerAttribute[] = "player";
constexpr const char kNameAttribute[] = "name";
constexpr const char kPassAttribute[] = "pass";
constexpr const char kScoreElement[] = "score";
constexpr const char kRowElement[] = "row";
constexpr const char kRankAttribute[] = "rank";
constexpr const char kScoreAttribute[] = "score";
constexpr const char kSubmitAttribute[] = "submit";
constexpr const char kGuidAttribute[] = "guid";
constexpr const char kGameDataAttribute[] = "gameData";
constexpr const char kVersionAttribute[] = "version";
constexpr const char kMedalsElement[] = "medals";
constexpr const char kMedalsUserAttribute[] = "user";
constexpr const char kMedalElement[] = "medal";
constexpr const char kMedalNameAttribute[] = "medalname";
constexpr const char kTypeAttribute[] = "type";
constexpr const char kModeAttribute[] = "mode";

// Load takes this many bytes from the file's end as the enciphered checksum, so what Save appends
// must have the same length.
constexpr size_t kChecksumBlock = 8;

using TChecksum = std::array<uint8_t, 4>;

// Folds the bytes into four by XOR, byte i going into slot i % 4: the bytes 1, 2, 3, 4, 5 give 4,
// 2, 3, 4, since 1 ^ 5 is 4. Both callers pass enciphered bytes, so a file can be checked before
// its body is deciphered.
TChecksum Checksum(std::string_view body) {
  TChecksum sum{};
  for (size_t i = 0; i < body.size(); ++i) sum[i % 4] ^= static_cast<uint8_t>(body[i]);
  return sum;
}

// The whole file; false when it cannot be opened.
bool ReadWholeFile(const str& path, std::string& out) {
  out.clear();
  TFile file;
  if (!file.Open(path, kFileModeRead)) return false;
  const int length = file.GetLength();
  // An empty file counts as read and leaves out empty; Load tests for that separately.
  if (length <= 0) return true;
  out.resize(static_cast<size_t>(length));
  // Cuts the buffer to what was really read; a negative result becomes an empty string.
  out.resize(static_cast<size_t>(std::max(0, file.Read(out.data(), out.size()))));
  return true;
}

// The cipher's output for the bytes; empty when nothing comes out.
std::string Run(TEncrypt& cipher, std::string_view bytes, bool encrypt) {
  const int length = static_cast<int>(bytes.size());
  auto call = [&](void* destination, int capacity) {
    return encrypt ? cipher.Encrypt(bytes.data(), length, destination, capacity, 0)
                   : cipher.Decrypt(bytes.data(), length, destination, capacity, 0);
  };
  // The first call has no destination and only asks for the size; the second does the work and
  // returns 0 on success.
  const int needed = call(nullptr, 0);
  if (needed <= 0) return std::string();
  std::string out(static_cast<size_t>(needed), '\0');
  if (call(out.data(), needed) != 0) return std::string();
  // The size asked for may be more than was produced, so the cipher's last length decides what is
  // kept.
  out.resize(static_cast<size_t>(cipher.GetLastLength()));
  return out;
}

// A missing attribute reads as empty, which is why SetIfNotEmpty can leave empty values out of the
// file without losing anything.
std::string Attribute(const TiXmlElement& element, const char* name) {
  const char* value = element.Attribute(name);
  return value ? value : "";
}

// The value stays 0 when the attribute is missing or is no number.
int IntAttribute(const TiXmlElement& element, const char* name) {
  int value = 0;
  element.QueryIntAttribute(name, &value);
  return value;
}

bool SubmitAttribute(const TiXmlElement& element) {
  return IntAttribute(element, kSubmitAttribute) > 0;
}

void SetIfNotEmpty(TiXmlElement& element, const char* name, const std::string& value) {
  if (!value.empty()) element.SetAttribute(name, value.c_str());
}

// The element printed as a document of its own.
std::string Print(const TiXmlElement& element) {
  TXmlDocument document;
  document.InsertEndChild(element);
  const str text = TXmlDocument::PrintToString(document);
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

}  // namespace

// All state of the store. The cipher is keyed once, here, and serves both Load and Save, so a file
// is written with the key it was read with.
struct TKxHiscores::TData {
  explicit TData(const str& key) : cipher(key) {}

  std::string version;
  std::string playerName;
  std::string tableName;
  TEncrypt cipher;
  // While false, Save returns at once and scores live in memory only.
  bool writable = false;
  TTables tables;
  TPlayers players;
  TMedals medals;
  // The bytes of a file that was there but did not load; kept as the backup before the next
  // save replaces it.
  std::string damagedBytes;
  // Set by Load, and cleared by Save once the backup has been written.
  bool damaged = false;
};

TKxHiscores::TKxHiscores(bool writable) {
  // Both settings are read only here, so they must be in place before the store is built. An empty
  // key is traced, but construction goes on.
  const str key = TPlatform::GetSetting(kEncryptionKeySetting, str());
  if (key.IsEmpty()) TSystem::DebugOut(kNoKeyMessage);
  data = std::make_unique<TData>(key);
  data->version = TPlatform::GetSetting(kVersionSetting, str()).c_str();
  data->writable = writable;
  // Comes last because Load needs the keyed cipher and fills the maps in data.
  Load();
}

TKxHiscores::~TKxHiscores() = default;

void TKxHiscores::Load() {
  std::string bytes;
  // A missing or empty file is a fresh start and not damage, so no backup will be made for it.
  if (!ReadWholeFile(kPath, bytes) || bytes.empty()) return;
  // Moves the file's bytes away for the backup. The views into bytes must not be used afterwards,
  // so each caller returns at once.
  auto ignore = [&](const char* message) {
    if (message) TSystem::DebugOut(message);
    data->damagedBytes = std::move(bytes);
    data->damaged = true;
  };
  // Too short to hold a body before the checksum. It is kept for the backup like other damage, but
  // without a trace line.
  if (bytes.size() <= kChecksumBlock) return ignore(nullptr);

  // All but the last eight bytes: a file of 24 has a body of 16.
  const std::string_view body(bytes.data(), bytes.size() - kChecksumBlock);
  const std::string stored = Run(data->cipher, std::string_view(bytes).substr(body.size()), false);
  const TChecksum sum = Checksum(body);
  // The deciphered block may be longer than the sum, so only its first four bytes are compared.
  if (stored.size() < sum.size() || std::memcmp(stored.data(), sum.data(), sum.size()) != 0) {
    return ignore(kChecksumMessage);
  }
  std::string text = Run(data->cipher, body, false);
  if (text.empty()) return ignore(kChecksumMessage);
  // Save enciphers the text with its NUL, so whatever follows the first NUL is cut off. The
  // bounded search also copes with text that has none.
  text.resize(strnlen(text.c_str(), text.size()));

  TXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return ignore(kUnreadableMessage);

  // The maps are filled only from here on, after every check that can reject the file, so a
  // rejected file leaves the store empty and never half loaded.
  for (const TiXmlElement* e = document.FirstChildElement(kUserElement); e;
       e = e->NextSiblingElement(kUserElement)) {
    data->players[Attribute(*e, kPlayerAttribute)] =
        TPlayer{Attribute(*e, kNameAttribute), Attribute(*e, kPassAttribute)};
  }
  for (const TiXmlElement* e = document.FirstChildElement(kScoreElement); e;
       e = e->NextSiblingElement(kScoreElement)) {
    std::vector<TRow> rows;
    for (const TiXmlElement* r = e->FirstChildElement(kRowElement); r;
         r = r->NextSiblingElement(kRowElement)) {
      rows.push_back(TRow{IntAttribute(*r, kRankAttribute), IntAttribute(*r, kScoreAttribute),
                          Attribute(*r, kNameAttribute), Attribute(*r, kGameDataAttribute),
                          Attribute(*r, kVersionAttribute), SubmitAttribute(*r),
                          Attribute(*r, kGuidAttribute)});
    }
    // Rows keep the file's order and stored ranks. SubmitScore and GetPlayerScore count on that
    // order running from the best score down. A table without rows is dropped, and a repeated name
    // replaces the earlier table.
    if (!rows.empty()) data->tables[Attribute(*e, kNameAttribute)] = std::move(rows);
  }
  for (const TiXmlElement* e = document.FirstChildElement(kMedalsElement); e;
       e = e->NextSiblingElement(kMedalsElement)) {
    const std::string user = Attribute(*e, kMedalsUserAttribute);
    if (user.empty()) continue;
    std::vector<TMedal> medals;
    for (const TiXmlElement* m = e->FirstChildElement(kMedalElement); m;
         m = m->NextSiblingElement(kMedalElement)) {
      medals.push_back(TMedal{Attribute(*m, kMedalNameAttribute), Attribute(*m, kTypeAttribute),
                              Attribute(*m, kModeAttribute), Attribute(*m, kGameDataAttribute),
                              SubmitAttribute(*m)});
    }
    // Unlike a score table, a user's empty medal list is kept.
    data->medals[user] = std::move(medals);
  }
}

// Writes the whole store each time. Each record is printed as a document of its own and the pieces
// are joined, so the text has many top-level elements, which Load walks as siblings.
void TKxHiscores::Save() {
  if (!data->writable) return;
  std::string text = kDeclaration;
  for (const auto& [id, player] : data->players) {
    TiXmlElement e(kUserElement);
    e.SetAttribute(kPlayerAttribute, id.c_str());
    e.SetAttribute(kNameAttribute, player.name.c_str());
    e.SetAttribute(kPassAttribute, player.password.c_str());
    text += Print(e);
  }
  for (const auto& [name, rows] : data->tables) {
    TiXmlElement e(kScoreElement);
    e.SetAttribute(kNameAttribute, name.c_str());
    for (const TRow& row : rows) {
      TiXmlElement r(kRowElement);
      r.SetAttribute(kRankAttribute, row.rank);
      r.SetAttribute(kScoreAttribute, row.score);
      r.SetAttribute(kSubmitAttribute, row.submitted ? 1 : 0);
      SetIfNotEmpty(r, kGuidAttribute, row.guid);
      SetIfNotEmpty(r, kNameAttribute, row.name);
      SetIfNotEmpty(r, kGameDataAttribute, row.gameData);
      SetIfNotEmpty(r, kVersionAttribute, row.version);
      e.InsertEndChild(r);
    }
    text += Print(e);
  }
  for (const auto& [user, medals] : data->medals) {
    TiXmlElement e(kMedalsElement);
    e.SetAttribute(kMedalsUserAttribute, user.c_str());
    for (const TMedal& medal : medals) {
      TiXmlElement m(kMedalElement);
      m.SetAttribute(kMedalNameAttribute, medal.name.c_str());
      m.SetAttribute(kTypeAttribute, medal.type.c_str());
      m.SetAttribute(kModeAttribute, medal.mode.c_str());
      m.SetAttribute(kGameDataAttribute, medal.gameData.c_str());
      m.SetAttribute(kSubmitAttribute, medal.submitted ? 1 : 0);
      e.InsertEndChild(m);
    }
    text += Print(e);
  }

  // The text goes with its terminating NUL.
  std::string file = Run(data->cipher, std::string_view(text.c_str(), text.size() + 1), true);
  // Taken over the enciphered body, before the checksum itself is appended, to match what Load
  // verifies.
  const TChecksum sum = Checksum(file);
  file += Run(data->cipher, std::string_view(reinterpret_cast<const char*>(sum.data()), sum.size()),
              true);

  // The backup comes before the replacement. If it can't be written, the save is given up with
  // damaged still set, so the old file stays on disk and the next save tries again.
  if (data->damaged) {
    if (!WriteFileAtomically(str(kBackupPath), data->damagedBytes)) {
      TSystem::DebugOut(Format(kNoBackupMessage, kBackupPath));
      return;
    }
    TSystem::DebugOut(Format(kBackupMessage, kBackupPath));
    // Cleared once the backup exists, so later saves don't write it again.
    data->damaged = false;
    data->damagedBytes.clear();
  }
  // A failed write is only traced; the scores stay in memory and go out with the next save.
  if (!WriteFileAtomically(str(kPath), file)) {
    TSystem::DebugOut(Format(kSaveFailedMessage, kPath));
  }
}

void TKxHiscores::SubmitScore(int score, int onePerPlayer, const str& gameData) {
  str guid;
  MakeGuid(guid);
  // Rank 1 is final only for the first row of a new table; otherwise the ranks are worked out
  // again below.
  TRow row{1, score, data->playerName, gameData.c_str(), data->version, false, guid.c_str()};
  const auto found = data->tables.find(data->tableName);
  if (found == data->tables.end()) {
    data->tables[data->tableName] = {row};
    Save();
    return;
  }
  std::vector<TRow>& rows = found->second;

  if (onePerPlayer) {
    const auto own = std::find_if(rows.begin(), rows.end(),
                                  [&](const TRow& r) { return r.name == data->playerName; });
    if (own != rows.end()) {
      // An equal score also keeps the old row. The table is unchanged, but the file is still
      // written.
      if (own->score >= score) {
        Save();
        return;
      }
      // The guid is copied before the erase, which invalidates own.
      row.guid = own->guid;
      rows.erase(own);
    }
  }

  // Equal scores keep the older rows first; a full table drops its last row.
  const size_t count = std::min(rows.size() + 1, static_cast<size_t>(kMaxRows));
  // Finds the first strictly lower score: a new 200 in 300, 200, 100 goes in before the 100.
  const auto insertAt =
      std::find_if(rows.begin(), rows.end(), [&](const TRow& r) { return r.score < score; });
  std::vector<TRow> next(rows.begin(), insertAt);
  next.push_back(row);
  next.insert(next.end(), insertAt, rows.end());
  next.resize(count);
  // Equal scores share a rank and the next lower one skips ahead: 300, 200, 200, 100 get 1, 2, 2,
  // 4.
  for (size_t i = 0; i < next.size(); ++i) {
    next[i].rank = i > 0 && next[i].score == next[i - 1].score ? next[i - 1].rank
                                                               : static_cast<int32_t>(i + 1);
  }
  rows = std::move(next);
  Save();
}

// Changes only which player and table later calls use; nothing is saved, and the table itself
// first appears when a score is submitted to it.
void TKxHiscores::SetString(int kind, const str& text) {
  if (kind == kStringPlayerName) data->playerName = text.c_str();
  if (kind == kStringTableName) data->tableName = text.c_str();
}

str TKxHiscores::GetTableName() const { return str(data->tableName.c_str()); }

int TKxHiscores::GetPlayerScore(int kind, int* score, int* rank, str* gameData) const {
  if (kind != kBestUnsubmitted && kind != kBest) return 0;
  const auto table = data->tables.find(data->tableName);
  if (table == data->tables.end()) return 0;
  // Rows run from the best score down, so the first match is the player's best. Null outs are
  // skipped, and the outs are left untouched when 0 is returned.
  for (const TRow& row : table->second) {
    if (row.name != data->playerName) continue;
    if (kind == kBestUnsubmitted && row.submitted) continue;
    if (score) *score = row.score;
    if (rank) *rank = row.rank;
    if (gameData) *gameData = str(row.gameData.c_str());
    return 1;
  }
  return 0;
}

// These refer to the live maps, not copies. SubmitScore can replace a table's rows, so don't hold
// on to a row across that call.
const TKxHiscores::TTables& TKxHiscores::GetTables() const { return data->tables; }
const TKxHiscores::TPlayers& TKxHiscores::GetPlayers() const { return data->players; }
const TKxHiscores::TMedals& TKxHiscores::GetMedals() const { return data->medals; }

}  // namespace FW51
