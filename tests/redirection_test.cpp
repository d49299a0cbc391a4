// SPDX-License-Identifier: MIT
// Which standard outputs take advert's text instead of the screen: the
// files a shell redirection opens do, the ones a launcher or a terminal
// hands over do not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontends/window/text_output.h"
#include "tests/support/scratch_folder.h"

namespace {

// Descriptors of one kind of file, closed at the end.
struct Opened {
  // The first is the descriptor under test; any others are its peers, held open so that it stays
  // connected during the check.
  std::vector<int> fds;
  // Gives -1 when the opener stored nothing, which the test takes as a failed setup.
  int fd() const { return fds.empty() ? -1 : fds.front(); }
  // A copy would close the same descriptors a second time, so the openers fill one object by
  // reference.
  ~Opened() {
    for (int fd : fds) close(fd);
  }
};

// The files that stand in a folder go with it; what is open of them stays.
void regular_file(Opened& o) {
  ScratchFolder folder("advert-redirected");
  o.fds = {open((folder.path + "/file").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)};
}
void pipe_end(Opened& o) {
  int ends[2];
  // The write end goes first, as a program's standard output would be.
  if (pipe(ends) == 0) o.fds = {ends[1], ends[0]};
}
void named_pipe(Opened& o) {
  ScratchFolder folder("advert-fifo");
  std::string path = folder.path + "/fifo";
  // On Linux, opening a FIFO for both reading and writing returns at once; write-only would wait
  // for a reader that never comes.
  if (mkfifo(path.c_str(), 0600) == 0) o.fds = {open(path.c_str(), O_RDWR)};
}
void null_device(Opened& o) { o.fds = {open("/dev/null", O_WRONLY)}; }
void zero_device(Opened& o) { o.fds = {open("/dev/zero", O_WRONLY)}; }
void terminal(Opened& o) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
  // The terminal side is tested and the master kept with it. O_NOCTTY keeps either from becoming
  // the test's controlling terminal.
  o.fds = {open(ptsname(master), O_WRONLY | O_NOCTTY), master};
}
void stream_socket(Opened& o) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) o.fds = {ends[0], ends[1]};
}
void datagram_socket(Opened& o) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM, 0, ends) == 0) o.fds = {ends[0], ends[1]};
}
// A directory can be opened only for reading.
void directory(Opened& o) { o.fds = {open("/", O_RDONLY | O_DIRECTORY)}; }

struct Case {
  const char* name;
  void (*open)(Opened&);
  bool takes_the_text;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Redirection : public ::testing::TestWithParam<Case> {};

TEST_P(Redirection, OnlyRegularFilesAndPipesTakeTheText) {
  const Case& c = GetParam();
  Opened opened;
  c.open(opened);
  // Without this stop, a kind that failed to open would hand on -1, and a case expecting false
  // could pass without testing its kind.
  ASSERT_GE(opened.fd(), 0) << "cannot open a " << c.name;
  EXPECT_EQ(windowed::takes_the_text(opened.fd()), c.takes_the_text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Redirection,
                         ::testing::Values(Case{"RegularFile", regular_file, true}, Case{"Pipe", pipe_end, true},
                                           Case{"NamedPipe", named_pipe, true}, Case{"Terminal", terminal, false},
                                           Case{"DevNull", null_device, false}, Case{"DevZero", zero_device, false},
                                           Case{"StreamSocket", stream_socket, false},
                                           Case{"DatagramSocket", datagram_socket, false},
                                           Case{"Directory", directory, false}),
                         [](const ::testing::TestParamInfo<Case>& test) { return test.param.name; });

TEST(Redirection, AClosedDescriptorLeavesTheTextOnTheScreen) {
  int fd = open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  close(fd);
  // Nothing may be opened between the close and this call, since the system would give out the
  // same number again.
  EXPECT_FALSE(windowed::takes_the_text(fd));
}

}  // namespace
