#pragma once
// Metric records reported by the game's scripts: kept in a file across runs and posted in
// batches to the metrics server (the setting "metricsurl"; none when it is empty) when a script
// asks. Idle runs once per frame.
#include <cstdint>
#include <deque>

#include "core/str.h"
#include "platform/simple_http.h"

struct lua_State;

namespace FW51 {
class TFile;
class TLuaTable;
}  // namespace FW51

class TMetricsManager {
 public:
  static constexpr const char kDefaultMetricsFile[] = "user:metrics.dat";

  // Loads the records of the file (a virtual path under "user:" or "cache:").
  explicit TMetricsManager(const FW51::str& metricsFile);
  // Writes the records file.
  ~TMetricsManager();
  TMetricsManager(const TMetricsManager&) = delete;
  TMetricsManager& operator=(const TMetricsManager&) = delete;

  // Appends a record of the metric with the script's table as JSON text.
  void RecordMetric(const FW51::str& name, const FW51::str& tableJson);
  // Writes the records file when the records changed: replaced whole through a temporary
  // file, deleted when there are no records; a failed write keeps the old file.
  void FlushMetrics();
  // Asks for a post; it starts at the next Idle.
  void PostMetrics();
  // One frame: finishes a running post (a 2xx reply removes the posted records, a failure
  // keeps them), then starts a requested one.
  void Idle();

  // The manager of the platform object; null when there is none.
  static TMetricsManager* GetInstance();

  // Binds the globals RecordMetric(name, table), FlushMetrics() and PostMetrics() to this
  // manager; it must outlive the state.
  void RegisterLuaFunctions(lua_State* state);

  // The post body with the oldest records, at most "metricslimit" of them; count receives how
  // many it holds.
  FW51::str BuildBody(int& count) const;
  // Reads length-prefixed records from an open file until its end; a damaged tail is dropped.
  static void LoadRecords(FW51::TFile& file, std::deque<FW51::str>& records);

  const std::deque<FW51::str>& GetRecords() const { return records; }
  bool IsPosting() const { return posting; }

 private:
  // RecordMetric for Lua: the table as JSON text.
  void LuaRecordMetric(FW51::str name, FW51::TLuaTable* table);

  std::deque<FW51::str> records;
  FW51::TSimpleHttp client;
  FW51::str metricsFile;
  bool dirty = false;
  bool postRequested = false;
  bool posting = false;
  int postedCount = 0;
};
