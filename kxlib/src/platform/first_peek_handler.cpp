/*
 * Turns status blocks into log lines, flushing in its own destructor while its WriteEntry still
 * overrides the base.
 */
#include "platform/first_peek_handler.h"

#include <vector>

namespace FW51 {

TFirstPeekHandler::~TFirstPeekHandler() { FlushDue(); }

void TFirstPeekHandler::WriteEntry(const TStatusBlock& block, TGameStateLog& log) {
  std::vector<str> values;
  block.GetValues(log, values);
  log.WriteLine(block.GetName(), values);
}

}  // namespace FW51
