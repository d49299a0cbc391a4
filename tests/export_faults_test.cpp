// advert-export in a hostile environment: an output that cannot be written
// ends with a one-line error naming the file, exit status 1 and nothing left
// behind, and closed pipes or closed descriptors for its standard output and
// error never kill it.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr const char* exporter = ADVERT_EXPORT_PATH;
constexpr int cannot_prepare = 77;  // exit status of a child that could not make its environment
constexpr uid_t nobody = 65534;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder that the test fails to leave behind.
struct FaultsFolder : ScratchFolder {
  FaultsFolder() : ScratchFolder("advert-faults") {}
  ~FaultsFolder() {
    if (!remove()) ADD_FAILURE() << "cannot remove " << path;
  }
};

enum class Stream { captured, closed_pipe, closed };

struct Environment {
  // Runs in a process of its own that outlives the program, before it
  // starts (to hold a mount, say); false if the environment cannot be made.
  std::function<bool(const std::string& folder)> around = [](const std::string&) { return true; };
  // Runs in the program's process just before it starts.
  std::function<void()> before_exec = [] {};
  Stream out = Stream::captured;
  Stream err = Stream::captured;
};

struct Outcome {
  bool prepared = false;
  bool exited = false;  // rather than killed by a signal
  int status = -1;      // exit status, or the signal
  std::string err;
  std::vector<std::string> left;  // what the output folder holds afterwards
};

void attach(int fd, Stream stream, int captured) {
  if (stream == Stream::captured) {
    dup2(captured, fd);
  } else if (stream == Stream::closed_pipe) {
    int ends[2];
    if (pipe(ends) != 0) _exit(cannot_prepare);
    close(ends[0]);  // no reader anywhere: every write fails with EPIPE
    dup2(ends[1], fd);
    close(ends[1]);
  } else {
    close(fd);
  }
}

// Runs advert-export with `args` in `env`, then lists `folder`.
Outcome run_export(const std::vector<std::string>& args, const std::string& folder, const Environment& env) {
  FaultsFolder scratch;
  const std::string err_path = scratch.path + "/stderr";
  const std::string result_path = scratch.path + "/result";
  pid_t holder = fork();
  if (holder == 0) {
    if (!env.around(folder)) _exit(cannot_prepare);
    pid_t program = fork();
    if (program == 0) {
      // Dispositions a test runner may have set must not hide the faults.
      signal(SIGPIPE, SIG_DFL);
      signal(SIGXFSZ, SIG_DFL);
      int captured = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int quiet = open("/dev/null", O_WRONLY);
      attach(STDERR_FILENO, env.err, captured);
      attach(STDOUT_FILENO, env.out, env.out == Stream::captured ? quiet : -1);
      close(captured);
      close(quiet);
      env.before_exec();
      std::vector<char*> argv{const_cast<char*>(exporter)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(exporter, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(program, &status, 0);
    std::ofstream result(result_path);
    result << (WIFEXITED(status) ? "exit " : "signal ") << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status))
           << "\n";
    for (const std::string& name : files::names_in(folder)) result << name << "\n";
    result.close();
    _exit(0);
  }
  int status = 0;
  waitpid(holder, &status, 0);
  Outcome outcome;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return outcome;
  outcome.prepared = true;
  std::istringstream result(read_file(result_path));
  std::string how;
  result >> how >> outcome.status;
  outcome.exited = how == "exit";
  for (std::string name; result >> name;) outcome.left.push_back(name);
  outcome.err = read_file(err_path);
  return outcome;
}

// --- Outputs that cannot be written ---------------------------------------

constexpr const char* filler_name = "filler";

// A tiny file system of its own, filled to the last byte, in a mount
// namespace of the process that holds it (as root, or through a user namespace).
bool mount_full_filesystem(const std::string& folder) {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0777") != 0) return false;
  int fd = open((folder + "/" + filler_name).c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  char block[4096] = {};
  while (write(fd, block, sizeof block) > 0) {
  }
  bool full = errno == ENOSPC;
  while (full && write(fd, block, 1) > 0) {
  }
  close(fd);
  return full;
}

void limit_file_size() {
  rlimit limit{1024, 1024};
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
}

// Root may write anywhere: the program gives it up to meet the folder's permissions.
void without_root() {
  if (geteuid() != 0) return;
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(cannot_prepare);
}

struct UnwritableCase {
  std::string name;
  std::string file;               // inside the folder
  std::vector<std::string> args;  // what to export
  std::function<bool(const std::string& folder)> around;
  std::function<void()> before_exec;
  mode_t folder_mode;
  int error;  // the reason the message names
  std::vector<std::string> left;
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

const auto anywhere = [](const std::string&) { return true; };
const auto as_is = [] {};

class FaultyStorage : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(FaultyStorage, EndsWithOneLineNamingTheFileAndLeavesNothing) {
  const UnwritableCase& c = GetParam();
  FaultsFolder scratch;
  const std::string folder = scratch.path + "/out";
  mkdir(folder.c_str(), 0755);
  const std::string output = folder + "/" + c.file;
  Environment env;
  env.around = [&](const std::string& where) {
    if (!c.around(where)) return false;
    return chmod(where.c_str(), c.folder_mode) == 0;
  };
  env.before_exec = c.before_exec;

  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", output});
  Outcome outcome = run_export(args, folder, env);

  if (!outcome.prepared) GTEST_SKIP() << "this machine cannot make the environment";
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "advert-export: cannot write " + output + ": " + std::strerror(c.error) + "\n");
  EXPECT_EQ(outcome.left, c.left) << "no partial or temporary file";
}

std::vector<UnwritableCase> unwritable_cases() {
  const UnwritableCase kinds[] = {
      {"FullDisk", "", {}, mount_full_filesystem, as_is, 0777, ENOSPC, {filler_name}},
      {"FileSizeLimit", "", {}, anywhere, limit_file_size, 0755, EFBIG, {}},
      {"UnwritableFolder", "", {}, anywhere, without_root, 0555, EACCES, {}},
  };
  struct Format {
    const char* name;
    const char* file;
    std::vector<std::string> args;
  };
  const Format formats[] = {{"Png", "frame.png", {"--frame", "300"}},
                            {"Planes", "frame.planes", {"--frame", "300"}},
                            {"Gif", "frames.gif", {"--frames", "300-303"}},
                            {"Webp", "frames.webp", {"--frames", "300-303"}},
                            {"Mp4", "frames.mp4", {"--frames", "300-303"}},
                            {"LosslessMp4", "frames.mp4", {"--frames", "300-303", "--lossless"}},
                            {"Webm", "frames.webm", {"--frames", "300-303"}},
                            {"Mkv", "frames.mkv", {"--frames", "300-303", "--lossless"}},
                            {"Text", "message.txt", {}}};
  std::vector<UnwritableCase> cases;
  for (const Format& format : formats)
    for (UnwritableCase c : kinds) {
      c.name += format.name;
      c.file = format.file;
      c.args = format.args;
      cases.push_back(c);
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultyStorage, ::testing::ValuesIn(unwritable_cases()),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

// --- Standard output and error that go nowhere ----------------------------

struct StreamCase {
  const char* name;
  std::vector<std::string> args;  // "OUT" stands for an output file in the folder
  Stream out, err;
  int status;
  bool writes_output;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ClosedStreams, NeverKillTheProgram) {
  const StreamCase& c = GetParam();
  FaultsFolder scratch;
  const std::string output = scratch.path + "/frame.png";
  std::vector<std::string> args = c.args;
  for (std::string& arg : args)
    if (arg == "OUT") arg = output;
  Environment env;
  env.out = c.out;
  env.err = c.err;

  Outcome outcome = run_export(args, scratch.path, env);

  ASSERT_TRUE(outcome.prepared);
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, c.status);
  if (!c.writes_output) return;
  // The same file as with standard streams in place: nothing strayed into it.
  const std::string plain = scratch.path + "/plain.png";
  Outcome reference = run_export({"--frame", "300", "-o", plain}, scratch.path, Environment{});
  ASSERT_TRUE(reference.exited && reference.status == 0) << reference.err;
  std::string written = read_file(output);
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(written == read_file(plain)) << "the output differs from a plain run's";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedStreams,
    ::testing::Values(
        StreamCase{"HelpIntoAClosedPipe", {"--help"}, Stream::closed_pipe, Stream::captured, 1, false},
        StreamCase{"UsageErrorIntoAClosedPipe",
                   {"--frame", "x", "-o", "OUT"},
                   Stream::captured,
                   Stream::closed_pipe,
                   2,
                   false},
        StreamCase{"WriteErrorIntoAClosedPipe",
                   {"--frame", "1", "-o", "/nonexistent/frame.png"},
                   Stream::captured,
                   Stream::closed_pipe,
                   1,
                   false},
        StreamCase{"ExportWithBothOnClosedPipes",
                   {"--frame", "300", "-o", "OUT"},
                   Stream::closed_pipe,
                   Stream::closed_pipe,
                   0,
                   true},
        StreamCase{"ExportWithBothClosed", {"--frame", "300", "-o", "OUT"}, Stream::closed, Stream::closed, 0, true},
        StreamCase{"HelpWithStandardOutputClosed", {"--help"}, Stream::closed, Stream::captured, 1, false}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
