// SPDX-License-Identifier: MIT
#include "frontends/atomic_file/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/atomic_file/interruption.h"
#include "frontends/process/process.h"

namespace atomic_file {

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int most_links = 40;

// The file that a chain of symbolic links from `path` ends at, which need
// not exist yet; `path` itself when it is no link. 0 in `error`, or why the
// chain cannot be followed.
std::string link_target(std::string path, int& error) {
  error = 0;
  for (int followed = 0; followed <= most_links; ++followed) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    ssize_t length;
    while ((length = readlink(path.c_str(), target.data(), target.size())) >= static_cast<ssize_t>(target.size()))
      target.resize(target.size() * 2);
    if (length < 0) {
      error = errno;
      return path;
    }
    std::string next(target.data(), static_cast<std::size_t>(length));
    // A relative link is relative to the folder that holds it.
    if (next.empty() || next.front() != '/') next.insert(0, path, 0, path.rfind('/') + 1);
    path = std::move(next);
  }
  error = ELOOP;
  return path;
}

// The permissions of the file at `path`, or those the umask leaves a new file.
mode_t mode_for(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, Output output) : path_(std::move(path)) {
  to_standard_output_ = path_ == standard_output;
  name_ = to_standard_output_ ? "standard output" : path_;
  if (to_standard_output_ && output == Output::streamed) {
    // A stream of its own, so that closing it leaves descriptor 1 open.
    const int fd = dup(STDOUT_FILENO);
    stream_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!stream_) {
      const int error = errno;
      if (fd >= 0) close(fd);
      throw WriteError("cannot write " + name_ + ": " + std::strerror(error));
    }
    return;
  }
  if (to_standard_output_) {
    const char* folder = std::getenv("TMPDIR");
    open_temporary(std::string(folder && *folder ? folder : "/tmp") + "/advert-export-XXXXXX", 0600);
    return;
  }
  int error = 0;
  target_ = link_target(path_, error);
  if (error) throw WriteError("cannot write " + name_ + ": " + std::strerror(error));
  open_temporary(target_ + ".tmp-XXXXXX", mode_for(target_));
}

void AtomicFile::open_temporary(const std::string& pattern, mode_t mode) {
  temp_path_ = pattern;
  int fd = mkstemp(temp_path_.data());
  if (fd < 0) {
    const int error = errno;
    temp_path_.clear();
    throw WriteError("cannot write " + name_ + ": " + std::strerror(error));
  }
  interruption::remember_file(temp_path_.c_str());
  // mkstemp makes the file private.
  fchmod(fd, mode);
  stream_ = fdopen(fd, "w+b");
  if (!stream_) {
    const int error = errno;
    close(fd);
    fail(std::strerror(error));
  }
}

AtomicFile::~AtomicFile() {
  if (stream_) std::fclose(stream_);
  forget();
}

void AtomicFile::forget() {
  if (temp_path_.empty()) return;
  std::remove(temp_path_.c_str());
  interruption::forget_file(temp_path_.c_str());
  temp_path_.clear();
}

void AtomicFile::fail(const std::string& reason) {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  forget();
  // A reader that has had enough (head -c 100) is no error of the export's.
  if (to_standard_output_ && process::reader_gone(STDOUT_FILENO)) interruption::end_for_closed_pipe();
  throw WriteError("cannot write " + name_ + ": " + reason);
}

void AtomicFile::copy_out() {
  if (std::fseek(stream_, 0, SEEK_SET) != 0) fail(std::strerror(errno));
  char buffer[1 << 16];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, stream_)) > 0)
    for (const char* bytes = buffer; count > 0;) {
      const ssize_t written = write(STDOUT_FILENO, bytes, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) fail(std::strerror(written < 0 ? errno : EIO));
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
  if (std::ferror(stream_)) fail(std::strerror(errno ? errno : EIO));
}

void AtomicFile::commit() {
  if (to_standard_output_) {
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) fail(std::strerror(errno ? errno : EIO));
    if (!temp_path_.empty()) copy_out();
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) fail(std::strerror(errno));
    forget();
    return;
  }
  if (std::fflush(stream_) != 0 || std::ferror(stream_) || fsync(fileno(stream_)) != 0)
    fail(std::strerror(errno ? errno : EIO));
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0) fail(std::strerror(errno));
  if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
  interruption::forget_file(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace atomic_file
