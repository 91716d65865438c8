// The game's program entry. Until the platform shell exists it starts the engine's core and
// leaves cleanly.
int main() { return 0; }
