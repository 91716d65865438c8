/*
 * Defaults for handlers that implement only OnState: a read value passes through unchanged and
 * each question is answered no.
 */
#include "windows/game_state_handler.h"

FW51::str TGameStateHandler::QueryState(const FW51::str&, const FW51::str& value) { return value; }

int TGameStateHandler::QueryRestartMode() { return 0; }

int TGameStateHandler::QueryJumpToMenu() { return 0; }

int TGameStateHandler::QueryMuteGame() { return 0; }

int TGameStateHandler::QueryReserved() { return 0; }

void TGameStateHandler::Flush() { flushed = true; }
