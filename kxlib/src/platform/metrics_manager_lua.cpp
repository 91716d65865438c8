// The metrics manager's Lua globals.
#include <lua.hpp>

#include "platform/metrics_manager.h"
#include "script/lua_call_dispatcher.h"
#include "script/lua_table.h"

void TMetricsManager::LuaRecordMetric(FW51::str name, FW51::TLuaTable* table) {
  // A call without a table is recorded with empty text in its place.
  RecordMetric(name, table ? table->ToJson() : FW51::str());
}

void TMetricsManager::RegisterLuaFunctions(lua_State* state) {
  using FW51::LPCD::RegisterMember;
  // Scripts reach RecordMetric through LuaRecordMetric, since the Lua table has to become JSON
  // text first; the other two functions take no arguments and bind directly.
  RegisterMember(state, "RecordMetric", this, &TMetricsManager::LuaRecordMetric);
  RegisterMember(state, "FlushMetrics", this, &TMetricsManager::FlushMetrics);
  RegisterMember(state, "PostMetrics", this, &TMetricsManager::PostMetrics);
}
