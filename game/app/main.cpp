// The program's entry: the engine host runs the content bundle until the game's own main
// replaces it.
#include "game/app/engine_host.h"

int main(int argc, char** argv) { return TEngineHost::Main(argc, argv); }
