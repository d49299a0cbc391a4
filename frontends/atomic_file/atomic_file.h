// SPDX-License-Identifier: MIT
// Writing files all or nothing: a file is written beside its destination
// under a temporary name and renamed into place once complete.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "frontends/process/error.h"

namespace atomic_file {

// Thrown when an output cannot be written; what() names the file and the reason.
struct WriteError : process::Error {
  using process::Error::Error;
};

// Writes a file through stream() into a temporary and renames it into place;
// on any failure the temporary is removed and WriteError thrown, and an
// interrupting signal removes it too (frontends/atomic_file/interruption.h).
//
// A symbolic link is written through: the file it ends at is replaced (the
// temporary beside that file) and the link stays. A file that is replaced
// keeps its permissions; a new one gets those the umask leaves.
//
// The path "-" is standard output, which cannot be taken back: the bytes go
// out as they are written, or, with Output::whole, into a temporary file
// (in TMPDIR) that commit() copies out, for a writer that seeks back or
// reads its file again by name.
// A failure there once its reader has closed the pipe ends the process
// quietly instead (interruption::end_for_closed_pipe).
class AtomicFile {
 public:
  enum class Output { streamed, whole };
  static constexpr const char* standard_output = "-";

  explicit AtomicFile(std::string path, Output output = Output::streamed);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  std::FILE* stream() { return stream_; }
  // Where the file is written until commit(), for a library that must open it again.
  const std::string& temp_path() const { return temp_path_; }
  // Flushes, syncs and renames; throws WriteError on failure.
  void commit();
  [[noreturn]] void fail(const std::string& reason);

 private:
  // Removes the temporary, if there is one.
  void forget();
  void open_temporary(const std::string& pattern, mode_t mode);
  // Copies the temporary to standard output.
  void copy_out();

  bool to_standard_output_ = false;
  std::string name_;    // for messages
  std::string path_;    // as given
  std::string target_;  // the file that is replaced: path_ with its links followed
  std::string temp_path_;
  std::FILE* stream_ = nullptr;
};

}  // namespace atomic_file
