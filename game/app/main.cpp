// The program's entry: the game.
#include "game/app/game_main.h"

int main(int argc, char** argv) { return GameMain(argc, argv); }
