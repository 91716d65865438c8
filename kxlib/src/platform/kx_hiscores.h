#pragma once
// The device's own high-score tables: lists of at most 500 rows ordered from the best score
// down, chosen by name, kept in one enciphered, checksummed file ("user:hiscore.dat") together
// with player and medal records that are read and written back unchanged. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/str.h"

namespace FW51 {

class TKxHiscores {
 public:
  static constexpr const char* kPath = "user:hiscore.dat";
  // Where a file that did not load is kept before the next save replaces it.
  static constexpr const char* kBackupPath = "user:hiscore.dat.bak";
  static constexpr int kMaxRows = 500;

  // SetString kinds.
  static constexpr int kStringLanguage = 0;
  static constexpr int kStringPlayerName = 1;
  static constexpr int kStringTableName = 2;
  // GetPlayerScore kinds.
  static constexpr int kBestUnsubmitted = 0;
  static constexpr int kBest = 2;

  struct TRow {
    int32_t rank = 0;
    int32_t score = 0;
    std::string name;
    std::string gameData;
    std::string version;
    bool submitted = false;
    std::string guid;
    bool operator==(const TRow&) const = default;
  };
  struct TPlayer {
    std::string name;
    std::string password;
    bool operator==(const TPlayer&) const = default;
  };
  struct TMedal {
    std::string name;
    std::string type;
    std::string mode;
    std::string gameData;
    bool submitted = false;
    bool operator==(const TMedal&) const = default;
  };
  // Keyed by name or player id, in byte order.
  using TTables = std::map<std::string, std::vector<TRow>>;
  using TPlayers = std::map<std::string, TPlayer>;
  using TMedals = std::map<std::string, std::vector<TMedal>>;

  // Keys the cipher with the setting "encryptionkey" (traced when empty), takes the setting
  // "version" for new rows and loads the file. A store that is not writable never writes it.
  explicit TKxHiscores(bool writable);
  ~TKxHiscores();
  TKxHiscores(const TKxHiscores&) = delete;
  TKxHiscores& operator=(const TKxHiscores&) = delete;

  // Adds the score of the current player to the current table and saves. With onePerPlayer
  // set, a player's better row stays (nothing changes) and a worse one is replaced, keeping
  // its guid.
  void SubmitScore(int score, int onePerPlayer, const str& gameData);
  // Kind 1: the player name; 2: the current table's name; 0 (the language) and others: ignored.
  void SetString(int kind, const str& text);
  // The current table's name ("" until one is set).
  str GetTableName() const;
  // The first row of the current player in the current table (kind 0: only rows not marked
  // submitted; kind 2: any): 1 with its score, rank and game data in the given outs, else 0.
  int GetPlayerScore(int kind, int* score, int* rank, str* gameData) const;

  const TTables& GetTables() const;
  const TPlayers& GetPlayers() const;
  const TMedals& GetMedals() const;

 private:
  struct TData;
  void Load();
  void Save();
  std::unique_ptr<TData> data;
};

}  // namespace FW51
