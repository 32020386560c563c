// When SDL opens an X display it opens X's input method, which reads the
// locale's whole compose table: several thousand lines, close to half of
// the instructions from the program's start to its first window. The text
// boxes take printable ASCII only, so the short table of the sequences that
// give ASCII (Assets/Compose) serves them exactly as the full one would; X
// is pointed at it unless the user has chosen a table of their own
// (XCOMPOSEFILE, or ~/.XCompose, which X reads first).
#include <unistd.h>

#include <cstdlib>
#include <string>

void UseProgramComposeTable(const std::string& programFolder) {
  if (std::getenv("XCOMPOSEFILE")) return;
  const char* home = std::getenv("HOME");
  if (home && *home && access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0) return;
  const std::string table = programFolder + "Assets/Compose";
  if (access(table.c_str(), R_OK) != 0) return;
  setenv("XCOMPOSEFILE", table.c_str(), 0);
}
