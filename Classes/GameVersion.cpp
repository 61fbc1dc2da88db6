namespace game {
// The game's scenes and services join this library as they land.
const char* version() { return "0"; }
}  // namespace game
