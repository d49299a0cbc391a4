// SPDX-License-Identifier: MIT
// advert-export in a hostile environment: an output that cannot be written
// ends with a one-line error naming the file, exit status 1 and nothing left
// behind, closed pipes or closed descriptors for its standard output and
// error never kill it, and standard output whose reader goes ends it as a
// closed pipe ends any program.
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
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

// The build defines this macro as the path of the program under test.
constexpr const char* exporter = ADVERT_EXPORT_PATH;
constexpr int cannot_prepare = 77;  // exit status of a child that could not make its environment
// The usual unprivileged id on Linux. without_root uses it as both group and user.
constexpr uid_t nobody = 65534;
// A bound that only a hung program reaches.
constexpr auto program_deadline = std::chrono::seconds(90);

// Reads raw bytes, with no translation of line ends. A file that cannot be opened gives an empty
// string, which is why callers check for empty content before they compare two files.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder that the test fails to leave behind.
struct FaultsFolder : ScratchFolder {
  FaultsFolder() : ScratchFolder("advert-faults") {}
  // Removes the folder here in order to see whether that worked. ADD_FAILURE marks the test as
  // failed without returning or throwing, so it can be used in a destructor.
  ~FaultsFolder() {
    if (!remove()) ADD_FAILURE() << "cannot remove " << path;
  }
};

// What the program finds on a descriptor: a file or sink of the test, a pipe with no reader, no
// open descriptor at all, or a terminal.
enum class Stream { captured, closed_pipe, closed, terminal };

// The defaults describe an ordinary run, so a test sets only what it wants to disturb. The two
// hooks run in different processes: what `around` does also covers the listing of the folder
// afterwards, while `before_exec` touches the program alone.
struct Environment {
  // Runs in a process of its own that outlives the program, before it
  // starts (to hold a mount, say); false if the environment cannot be made.
  std::function<bool(const std::string& folder)> around = [](const std::string&) { return true; };
  // Runs in the program's process just before it starts.
  std::function<void()> before_exec = [] {};
  Stream out = Stream::captured;
  Stream err = Stream::captured;
};

// The defaults stand for a run that never took place. A test must look at `prepared` and `exited`
// before it reads `status`, which is an exit status in one case and a signal number in the other.
struct Outcome {
  bool prepared = false;
  bool exited = false;  // rather than killed by a signal
  int status = -1;      // exit status, or the signal
  std::string err;
  std::vector<std::string> left;  // what the output folder holds afterwards
};

// Runs in the child after the fork, just before the program starts, so it changes the program's
// descriptors and not the test's. `captured` is read only for Stream::captured; other callers may
// pass -1.
void attach(int fd, Stream stream, int captured) {
  if (stream == Stream::captured) {
    dup2(captured, fd);
  } else if (stream == Stream::closed_pipe) {
    child_process::onto_closed_pipe(fd);
  } else if (stream == Stream::terminal) {
    // A pseudo-terminal whose other end stays open, unread, in this process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end of a pseudo-terminal can be opened only after grantpt and unlockpt. O_NOCTTY
    // keeps it from becoming the controlling terminal of the process.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(cannot_prepare);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(cannot_prepare);
    dup2(slave, fd);
    close(slave);
  } else {
    // The next file the program opens gets the lowest free number, which may now be 1 or 2.
    // Messages meant for a standard stream could then end up inside the exported picture, and
    // ClosedStreams compares whole files to notice that.
    close(fd);
  }
}

// Runs advert-export with `args` in `env`, then lists `folder`.
Outcome run_export(const std::vector<std::string>& args, const std::string& folder, const Environment& env) {
  // Holds the captured error text and the result file, apart from `folder`, so that neither
  // appears in the listing nor suffers from a full or read-only folder.
  FaultsFolder scratch;
  const std::string err_path = scratch.path + "/stderr";
  const std::string result_path = scratch.path + "/result";
  // Three processes take part: this one, the holder, and the program started by the holder. A
  // mount made in the holder's namespace is not visible here, so the holder must list the folder
  // itself and pass its findings back through a file.
  pid_t holder = fork();
  if (holder == 0) {
    if (!env.around(folder)) _exit(cannot_prepare);
    std::vector<std::string> argv{exporter};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t program = child_process::start(argv, [&] {
      // Dispositions a test runner may have set must not hide the faults.
      signal(SIGPIPE, SIG_DFL);
      // An ignored signal stays ignored across exec. Without this reset, a runner that ignores
      // SIGXFSZ would turn a fatal signal into a mere write error and the test would pass for the
      // wrong reason.
      signal(SIGXFSZ, SIG_DFL);
      int captured = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int quiet = open("/dev/null", O_WRONLY);
      attach(STDERR_FILENO, env.err, captured);
      // Standard output is not kept: where a test does not disturb it, it goes to /dev/null. Only
      // standard error is captured in a file and returned in the Outcome.
      attach(STDOUT_FILENO, env.out, env.out == Stream::captured ? quiet : -1);
      // Closes the spare copies, so the program starts with the descriptors that the case
      // describes.
      close(captured);
      close(quiet);
      // Must come last. A dropped user id could otherwise prevent the error file from being
      // opened, and limit_file_size sets SIGXFSZ to ignored, which the reset above would undo.
      env.before_exec();
    });
    child_process::Ending ending = child_process::wait_for(program, program_deadline);
    std::ofstream result(result_path);
    // Writes one word and one number, such as "exit 1" or "signal 13", or "hung" when the deadline
    // passed. The names of the files left in the folder follow, one to a line.
    result << (ending.ended ? ending.exited ? "exit " : "signal " : "hung ") << ending.status << "\n";
    for (const std::string& name : files::names_in(folder)) result << name << "\n";
    // _exit flushes no C++ streams, so the file has to be closed by hand or the result could be
    // lost.
    result.close();
    // _exit rather than exit or return: this is a fork of the test, and running its destructors
    // would remove the scratch folder that the parent still needs.
    _exit(0);
  }
  int status = 0;
  // The result file is read only after the holder has ended, so it is complete by then.
  waitpid(holder, &status, 0);
  Outcome outcome;
  // A holder that could not make its environment exits with a status other than 0. The caller gets
  // the default Outcome, with `prepared` false, and decides whether to skip or to fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return outcome;
  outcome.prepared = true;
  std::istringstream result(read_file(result_path));
  std::string how;
  result >> how >> outcome.status;
  outcome.exited = how == "exit";
  // Names are separated by white space, so files used in these tests must not have spaces in their
  // names.
  for (std::string name; result >> name;) outcome.left.push_back(name);
  outcome.err = read_file(err_path);
  return outcome;
}

// --- Outputs that cannot be written ---------------------------------------

constexpr const char* filler_name = "filler";

// A tiny file system of its own over `folder`, `size` big, in a mount
// namespace of the process that holds it (as root, or through a user namespace).
bool mount_small_filesystem(const std::string& folder, const std::string& size) {
  // Root gets a mount namespace directly. Anyone else needs a user namespace along with it, in
  // which the process holds the rights to mount.
  if (unshare(CLONE_NEWNS) != 0) {
    // The ids must be read before unshare: inside the new user namespace they show as the overflow
    // id until a mapping is written.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The kernel refuses an unprivileged write to gid_map until setgroups has been denied, so this
    // line has to come before that one. Each stream is a temporary that is flushed at the end of
    // its statement, which keeps the writes in order.
    std::ofstream("/proc/self/setgroups") << "deny";
    // Maps one id: "0 1000 1" makes user 1000 outside appear as root inside.
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // Makes the mounts private first. With shared propagation, the tmpfs could spread to the rest of
  // the system instead of ending with the holder.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string options = "size=" + size + ",mode=0777";
  return mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

// The same, filled to the last byte.
bool mount_full_filesystem(const std::string& folder) {
  if (!mount_small_filesystem(folder, "16k")) return false;
  int fd = open((folder + "/" + filler_name).c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  char block[4096] = {};
  // Fills in large blocks until a write fails. errno must be read right after the loop, before
  // another call can change it.
  while (write(fd, block, sizeof block) > 0) {
  }
  bool full = errno == ENOSPC;
  // Then fills what is left byte by byte, in case the last block did not fit as a whole. An error
  // other than ENOSPC skips this and reports that the environment could not be made.
  while (full && write(fd, block, 1) > 0) {
  }
  close(fd);
  return full;
}

void limit_file_size() {
  // The soft and the hard limit are both 1024 bytes. The limit covers each file the program
  // writes, including the captured error text, for which 1024 bytes leave room for one line.
  rlimit limit{1024, 1024};
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
}

// Root may write anywhere: the program gives it up to meet the folder's permissions.
void without_root() {
  if (geteuid() != 0) return;
  // The order matters: after setuid the process no longer has the right to change its groups, so
  // the user id goes last.
  if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(cannot_prepare);
}

// One kind of fault combined with one export format. unwritable_cases fills in the file and its
// arguments.
struct UnwritableCase {
  std::string name;
  std::string file;               // inside the folder
  std::vector<std::string> args;  // what to export
  std::function<bool(const std::string& folder)> around;
  std::function<void()> before_exec;
  // Set after `around` has run, so on a mounted file system it applies to the new root and not to
  // the folder hidden beneath it.
  mode_t folder_mode;
  int error;  // the reason the message names
  // What may remain in the folder: the filler on the full disk, and nothing in the other cases.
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
  // Runs in the holder process. A false from either step ends up as an Outcome that is not
  // prepared, and the test is then skipped.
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
  // The whole of standard error is compared, so the reason must be the one of the first failure
  // and not of a later clean-up step.
  EXPECT_EQ(outcome.err, "advert-export: cannot write " + output + ": " + std::strerror(c.error) + "\n");
  EXPECT_EQ(outcome.left, c.left) << "no partial or temporary file";
}

// Combines three faults with nine exports into 27 cases. Formats are written by different means,
// so each has to show the same line and leave the same files behind.
std::vector<UnwritableCase> unwritable_cases() {
  // The file and the arguments are left blank here and are filled in below. The filler belongs to
  // the full disk itself and so has to survive the run.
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
                         [](const ::testing::TestParamInfo<UnwritableCase>& test) { return test.param.name; });

// --- Standard output and error that go nowhere ----------------------------

struct StreamCase {
  const char* name;
  std::vector<std::string> args;  // "OUT" stands for an output file in the folder
  Stream out, err;
  int status;
  // If true, the exported file is compared with one from an undisturbed run.
  bool writes_output;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class ClosedStreams : public ::testing::TestWithParam<StreamCase> {};

// A lost message must not change how the program ends. The case gives the exit status, and a death
// by signal, as SIGPIPE would cause by default, is reported before the status is looked at.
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
  // The reference is frame 300 with default options, so a case that sets writes_output must export
  // the same.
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
    [](const ::testing::TestParamInfo<StreamCase>& test) { return test.param.name; });

// --- Standard output whose reader has gone -------------------------------

// A reader that closes the pipe early (as head -c 100 does) ends the export
// as it ends any program that writes to a closed pipe by default: killed by
// SIGPIPE, without a word, and no temporary file is left in TMPDIR.
struct ClosedReaderCase {
  const char* name;
  std::vector<std::string> args;
  // What a build may lack for this format: the start of its message then.
  const char* missing;
};
void PrintTo(const ClosedReaderCase& c, std::ostream* os) { *os << c.name; }

class StandardOutputWithoutReader : public ::testing::TestWithParam<ClosedReaderCase> {};

TEST_P(StandardOutputWithoutReader, EndsQuietlyBySigpipe) {
  const ClosedReaderCase& c = GetParam();
  FaultsFolder scratch;
  Environment env;
  env.out = Stream::closed_pipe;
  env.before_exec = [&] { setenv("TMPDIR", scratch.path.c_str(), 1); };
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "-"});
  Outcome outcome = run_export(args, scratch.path, env);
  ASSERT_TRUE(outcome.prepared);
  if (*c.missing && outcome.exited && outcome.err.rfind(std::string("advert-export: ") + c.missing, 0) == 0)
    GTEST_SKIP() << outcome.err;
  EXPECT_FALSE(outcome.exited) << "exit status " << outcome.status;
  EXPECT_EQ(outcome.status, SIGPIPE);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.left, std::vector<std::string>{}) << "no temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    Table, StandardOutputWithoutReader,
    ::testing::Values(ClosedReaderCase{"Png", {"--frame", "300", "--format", "png"}, ""},
                      ClosedReaderCase{"Planes", {"--frame", "300", "--format", "planes"}, ""},
                      ClosedReaderCase{"Gif", {"--frames", "300-303", "--format", "gif"}, ""},
                      ClosedReaderCase{"Webp", {"--frames", "300-303", "--format", "webp"}, ""},
                      ClosedReaderCase{"Mp4", {"--frames", "300-303", "--format", "mp4"}, ""},
                      ClosedReaderCase{"Webm", {"--frames", "300-303", "--format", "webm"}, ""},
                      ClosedReaderCase{"Mkv", {"--frames", "300-303", "--format", "mkv", "--lossless"}, ""},
                      ClosedReaderCase{"Y4m", {"--frames", "300-303", "--format", "y4m"}, ""},
                      ClosedReaderCase{"Text", {"--format", "txt"}, ""},
                      ClosedReaderCase{"DosProgram", {"--format", "com"}, "this advert-export was built without"},
                      ClosedReaderCase{"WebPage", {"--format", "html"}, "no web page to start from"}),
    [](const ::testing::TestParamInfo<ClosedReaderCase>& test) { return test.param.name; });

// --- Standard output on a terminal -----------------------------------------

struct TerminalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class StandardOutputOnATerminal : public ::testing::TestWithParam<TerminalCase> {};

// Binary output to a terminal counts as a usage error with status 2 and its own message, while the
// text export goes through. The refusal must leave no file behind.
TEST_P(StandardOutputOnATerminal, TakesTextButNoPicturesOrVideo) {
  const TerminalCase& c = GetParam();
  FaultsFolder scratch;
  Environment env;
  env.out = Stream::terminal;
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "-"});
  Outcome outcome = run_export(args, scratch.path, env);
  if (!outcome.prepared) GTEST_SKIP() << "this machine has no pseudo-terminals";
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err,
            c.status == 0 ? "" : "advert-export: standard output is a terminal: send it to a file or a pipe\n");
  EXPECT_EQ(outcome.left, std::vector<std::string>{}) << "no file instead, no temporary";
}

INSTANTIATE_TEST_SUITE_P(Table, StandardOutputOnATerminal,
                         ::testing::Values(TerminalCase{"Png", {"--frame", "300", "--format", "png"}, 2},
                                           TerminalCase{"Planes", {"--frame", "300", "--format", "planes"}, 2},
                                           TerminalCase{"Y4m", {"--frames", "300-301", "--format", "y4m"}, 2},
                                           TerminalCase{"Mp4", {"--frames", "300-301", "--format", "mp4"}, 2},
                                           TerminalCase{"Text", {"--format", "txt"}, 0}),
                         [](const ::testing::TestParamInfo<TerminalCase>& test) { return test.param.name; });

// --- A series that fails part-way -----------------------------------------

// Room for two or three frames of the series (about 22 KB each at scale 1),
// not for all of them.
constexpr const char* series_room = "64k";
const char* const old_contents = "old\n";

// A series writes one file a frame, so a full disk strikes after some of them are complete. Those
// have to be removed again, while files the run did not write stay.
TEST(FailingSeries, TakesBackTheFramesItWroteAndOnlyThose) {
  FaultsFolder scratch;
  const std::string folder = scratch.path + "/out";
  mkdir(folder.c_str(), 0755);
  // Before the range, in it (replaced before the disk fills) and in it beyond
  // where the disk fills.
  const std::vector<std::string> before = {"f0299.png", "f0300.png", "f0310.png"};
  Environment env;
  // The old files are made after the mount, since anything written before it would be hidden
  // underneath the new file system.
  env.around = [&](const std::string& where) {
    if (!mount_small_filesystem(where, series_room)) return false;
    for (const std::string& name : before) std::ofstream(where + "/" + name) << old_contents;
    return true;
  };

  // Eleven frames of about 22 KB would need some 240 KB, so the 64 KB run out within the first
  // few.
  Outcome outcome = run_export({"--frames", "300-310", "-o", folder + "/f%04d.png"}, folder, env);

  if (!outcome.prepared) GTEST_SKIP() << "this machine cannot make the environment";
  ASSERT_TRUE(outcome.exited) << "killed by signal " << outcome.status;
  EXPECT_EQ(outcome.status, 1);
  const std::string ending = std::string(": ") + std::strerror(ENOSPC) + "\n";
  // Guards the subtraction below: if the text were shorter than the ending, the unsigned
  // difference would wrap and substr would throw.
  ASSERT_GE(outcome.err.size(), ending.size()) << outcome.err;
  EXPECT_EQ(outcome.err.substr(outcome.err.size() - ending.size()), ending) << outcome.err;
  // Which frame hits the limit depends on sizes, so the test does not name it. It only rules out
  // the first one, for which there was room.
  EXPECT_EQ(outcome.err.find("f0300.png"), std::string::npos) << "the first frame fitted: " << outcome.err;
  // f0300.png was this run's: the one that stood there is gone already.
  EXPECT_EQ(outcome.left, (std::vector<std::string>{"f0299.png", "f0310.png"}));
}

// --- Writing through links and over files ---------------------------------

struct LinkCase {
  const char* name;
  // Used for the link in "out" as well as for the file in "real", so the chain of links must end
  // at this same name.
  const char* file;
  std::vector<std::string> args;
  // Links made in "out" before the run, each name and where it points; the
  // output is out/<file>.
  std::vector<std::pair<std::string, std::string>> links;
  bool target_exists;  // "real/<file>" stands before the run
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class WritingThroughLinks : public ::testing::TestWithParam<LinkCase> {};

// The program is given the link's path, but the folder listed afterwards is the one the link leads
// to. A temporary file would have to appear there or beside the links, and both places are
// checked.
TEST_P(WritingThroughLinks, ReplacesTheTargetAndKeepsTheLink) {
  const LinkCase& c = GetParam();
  FaultsFolder scratch;
  const std::string out = scratch.path + "/out", real = scratch.path + "/real";
  mkdir(out.c_str(), 0755);
  mkdir(real.c_str(), 0755);
  // A relative target is resolved from the folder that holds the link, so ../real/frame.png in
  // "out" leads to the file in "real".
  for (const auto& [name, target] : c.links)
    ASSERT_EQ(symlink(target.c_str(), (out + "/" + name).c_str()), 0) << std::strerror(errno);
  const std::string target = real + "/" + c.file;
  if (c.target_exists) std::ofstream(target) << old_contents;

  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", out + "/" + c.file});
  Outcome outcome = run_export(args, real, Environment{});

  ASSERT_TRUE(outcome.prepared && outcome.exited);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The links as they were, and nothing else beside them.
  std::vector<std::string> link_names;
  for (const auto& [name, to] : c.links) {
    link_names.push_back(name);
    char buffer[4096];
    // readlink fails if the name has become an ordinary file. It adds no terminating null, so the
    // string below is built from the returned length.
    ssize_t length = readlink((out + "/" + name).c_str(), buffer, sizeof buffer);
    ASSERT_GT(length, 0) << name << " is no longer a link";
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), to);
  }
  std::sort(link_names.begin(), link_names.end());
  EXPECT_EQ(files::names_in(out), link_names);
  // The file at the end of them written, its temporary gone from beside it.
  EXPECT_EQ(outcome.left, std::vector<std::string>{c.file});
  // Lies outside both folders, so the second export does not disturb the listings just checked.
  const std::string reference = scratch.path + "/reference-" + c.file;
  std::vector<std::string> reference_args = c.args;
  reference_args.insert(reference_args.end(), {"-o", reference});
  Outcome made = run_export(reference_args, scratch.path, Environment{});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(read_file(target) == read_file(reference)) << "the target does not hold the export";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WritingThroughLinks,
    ::testing::Values(
        LinkCase{"Relative", "frame.png", {"--frame", "300"}, {{"frame.png", "../real/frame.png"}}, true},
        LinkCase{"ToAFileNotYetThere", "frame.png", {"--frame", "300"}, {{"frame.png", "../real/frame.png"}}, false},
        LinkCase{"ThroughAnotherLink",
                 "message.txt",
                 {},
                 {{"message.txt", "step.txt"}, {"step.txt", "../real/message.txt"}},
                 true},
        LinkCase{"Video", "frames.mp4", {"--frames", "300-301"}, {{"frames.mp4", "../real/frames.mp4"}}, true}),
    [](const ::testing::TestParamInfo<LinkCase>& test) { return test.param.name; });

TEST(WritingThroughLinks, FollowsAnAbsoluteLink) {
  FaultsFolder scratch;
  const std::string target = scratch.path + "/real.png", link = scratch.path + "/link.png";
  // The target does not exist yet; symlink does not mind, and the export has to create it.
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  Outcome outcome = run_export({"--frame", "300", "-o", link}, scratch.path, Environment{});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.left, (std::vector<std::string>{"link.png", "real.png"}));
  struct stat status {};
  // lstat looks at the link itself. stat would follow it and report an ordinary file even if the
  // link were intact.
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  // A PNG file begins with the byte 89h and the letters PNG, so this shows that the target was
  // really written.
  EXPECT_EQ(read_file(target).substr(0, 4), "\x89PNG");
}

// Each link points to the other, so no file is ever reached. The program has to end with the
// system's ELOOP message, naming the path it was given, and leave both links in place.
TEST(WritingThroughLinks, RefusesALoopOfLinks) {
  FaultsFolder scratch;
  const std::string a = scratch.path + "/a.png", b = scratch.path + "/b.png";
  ASSERT_EQ(symlink(b.c_str(), a.c_str()), 0);
  ASSERT_EQ(symlink(a.c_str(), b.c_str()), 0);
  Outcome outcome = run_export({"--frame", "300", "-o", a}, scratch.path, Environment{});
  ASSERT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "advert-export: cannot write " + a + ": " + std::strerror(ELOOP) + "\n");
  EXPECT_EQ(outcome.left, (std::vector<std::string>{"a.png", "b.png"}));
}

struct ModeCase {
  const char* name;
  int existing;  // the mode of the file that stands, or -1 for none
  mode_t umask;
  mode_t expected;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Checks the permission bits after an export: an existing file passes on its own, whatever the
// umask, and a new one gets the default less the umask.
class ReplacedFileMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ReplacedFileMode, IsKeptAndANewFileFollowsTheUmask) {
  const ModeCase& c = GetParam();
  FaultsFolder scratch;
  const std::string output = scratch.path + "/frame.png";
  if (c.existing >= 0) {
    std::ofstream(output) << old_contents;
    // Set with chmod because the mode given to a newly created file would first be reduced by the
    // test's own umask.
    ASSERT_EQ(chmod(output.c_str(), static_cast<mode_t>(c.existing)), 0);
  }
  Environment env;
  const mode_t mask = c.umask;
  // umask belongs to a process, so setting it in the program's child leaves the test runner's own
  // value alone.
  env.before_exec = [mask] { umask(mask); };

  Outcome outcome = run_export({"--frame", "300", "-o", output}, scratch.path, env);

  ASSERT_TRUE(outcome.prepared && outcome.exited);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  struct stat status {};
  ASSERT_EQ(stat(output.c_str(), &status), 0);
  // Masks out the file type, which st_mode also carries, and keeps the permission, set-id and
  // sticky bits.
  EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << (status.st_mode & 07777);
  EXPECT_EQ(read_file(output).substr(0, 4), "\x89PNG");
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacedFileMode,
                         ::testing::Values(ModeCase{"Private", 0600, 022, 0600},
                                           ModeCase{"GroupAndExecutable", 0750, 077, 0750},
                                           ModeCase{"NewWithUmask022", -1, 022, 0644},
                                           ModeCase{"NewWithUmask027", -1, 027, 0640}),
                         [](const ::testing::TestParamInfo<ModeCase>& test) { return test.param.name; });

}  // namespace
