/*
 * Runs the external solver on one level in a child process and reports the outcome through
 * callbacks. Start writes the level into a fresh temporary folder, spawns the solver with its
 * stdout and stderr joined into one non-blocking pipe, and starts the poll timer. Poll drains the
 * pipe and reports the seconds gone while the child lives; once the child is reaped, it reads the
 * solution file and calls OnDone. child_, output_ and folder_ are shared: Cancel kills and reaps
 * the child before CleanUp closes the pipe and removes the folder, and the destructor cancels, so
 * the object never leaves a child behind.
 */
#include "design/Prove.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/FileWrite.h"
#include "engine/FileRead.h"
#include "engine/Levels.h"
#include "engine/Script.h"
#include "platform/App.h"

// Handed to posix_spawn so the solver inherits the game's environment.
extern char** environ;

namespace fs = std::filesystem;

int TLevelProof::Seconds = 30;
std::string TLevelProof::SolverPath;

namespace {
constexpr int kPollMs = 100;

// SolverPath wins when set. Otherwise the name beside the running executable is used, found
// through /proc/self/exe. If that link cannot be read, the bare name is used, which posix_spawn
// (not posix_spawnp) takes as a path relative to the current directory.
std::string SolverProgram() {
  if (!TLevelProof::SolverPath.empty()) return TLevelProof::SolverPath;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("cavewright-solve") : (self.parent_path() / "cavewright-solve").string();
}
}  // namespace

TLevelProof::TLevelProof() : tmrPoll(kPollMs, [this] { Poll(); }) {}

TLevelProof::~TLevelProof() { Cancel(); }

// Only the first line is searched, and atoi reads what follows the key: "Level completes at frame
// 412" gives 412. A line without the key, or with no digits after it, gives 0.
int TLevelProof::CompletionFrame(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  const std::string key = "completes at frame ";
  const size_t at = line.find(key);
  if (at == std::string::npos) return 0;
  return std::atoi(line.c_str() + at + key.size());
}

// Cancel comes first, so a previous run's child, pipe and folder are gone before their fields are
// reused.
bool TLevelProof::Start(const TLevelMap& map, std::string& why) {
  Cancel();
  // A private folder of our own for the set and the recording.
  std::string pattern = (fs::temp_directory_path() / "cavewright-proof-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the real folder name.
  if (!mkdtemp(pattern.data())) {
    why = std::string("Cannot make a temporary folder: ") + std::strerror(errno);
    return false;
  }
  folder_ = pattern;
  const std::string set = folder_ + "/level.lms", out = folder_ + "/solution.txt";
  // A zero-filled record of the fixed size, into which EncodeLevel writes the map.
  std::string bytes(kLevelRecordSize, '\0');
  EncodeLevel(map, reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (const TWriteResult w = WriteFileReplacing(set, bytes); !w) {
    why = w.Error;
    CleanUp();
    return false;
  }
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the solver; only the dup2 copies on fds 1 and 2 survive
  // the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    why = std::string("Cannot start the solver: ") + std::strerror(errno);
    CleanUp();
    return false;
  }
  const std::string program = SolverProgram(), seconds = std::to_string(Seconds);
  std::vector<std::string> args = {program, "--set",     set,     "--level", "1", "--seeds",
                                   "1",     "--seconds", seconds, "-o",      out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin comes from /dev/null, so the solver can never wait on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Nothing of the game's (its display connection, its files) reaches the solver.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, hence strerror(spawned) below.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed in every case, so the pipe's only writer is the child.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    why = "Cannot start " + program + ": " + std::strerror(spawned);
    CleanUp();
    return false;
  }
  child_ = pid;
  output_ = fds[0];
  // Non-blocking, so Poll's read loop ends at EAGAIN instead of stalling the game's one thread.
  fcntl(output_, F_SETFL, O_NONBLOCK);
  output_text_.clear();
  started_ = Application().Now();
  tmrPoll.Start();
  return true;
}

void TLevelProof::Cancel() {
  tmrPoll.Stop();
  if (child_ > 0) {
    // SIGKILL cannot be caught; the blocking waitpid then reaps the child, retrying on EINTR, so
    // no zombie is left.
    kill(child_, SIGKILL);
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
  CleanUp();
}

// Each resource is reset after it is released, so a second call does nothing.
void TLevelProof::CleanUp() {
  if (output_ >= 0) close(output_);
  output_ = -1;
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
  }
}

void TLevelProof::Poll() {
  if (child_ <= 0) return;
  // What the solver says (its errors), kept short.
  char buffer[512];
  for (;;) {
    const ssize_t n = read(output_, buffer, sizeof buffer);
    // Zero is end of file and a negative result is EAGAIN or an error; either ends the drain for
    // this tick.
    if (n <= 0) break;
    // Output is kept only while under 4096 bytes, so one chunk can push it to at most 4096 + 511
    // bytes. Later output is still read, so the pipe never fills, but it is dropped.
    if (output_text_.size() < 4096) output_text_.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  // With WNOHANG, 0 means still running. A waitpid error (negative) is treated as the end of the
  // run.
  const pid_t done = waitpid(child_, &status, WNOHANG);
  if (done == 0) {
    if (OnProgress) OnProgress(static_cast<int>((Application().Now() - started_) / 1000));
    return;
  }
  tmrPoll.Stop();
  child_ = -1;
  // The child's exit status when it exited normally; killed by a signal or lost to a waitpid error
  // counts as 2.
  const int code = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 2;
  std::string text;
  int frames = 0;
  // Exit 0 gives 0 and exit 1 gives 1; any other value gives 2, so exit 3 gives 2.
  int result = code == 0 ? 0 : code == 1 ? 1 : 2;
  if (result == 0) {
    // This read must come before CleanUp, which deletes the folder.
    const TFileRead read = ReadFileBytes(folder_ + "/solution.txt", text, kMaxScriptBytes, "the solution");
    frames = CompletionFrame(text);
    // A found result with an unreadable file or no positive frame count is downgraded to a
    // failure.
    if (!read || frames <= 0) {
      result = 2;
      text = read ? "the solver wrote no usable solution" : read.Error;
    }
  } else {
    // The first line of the solver's output is the message; an exit 1 with no output keeps the
    // text empty.
    text = output_text_.substr(0, output_text_.find('\n'));
    if (text.empty() && result == 2) text = "the solver failed";
  }
  // The folder and pipe are gone and child_ is -1 before OnDone runs, so the callback sees an idle
  // proof.
  CleanUp();
  if (OnDone) OnDone(result, text, frames);
}
