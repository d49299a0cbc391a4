// SPDX-License-Identifier: MIT
// Runs a DOS .COM program instruction by instruction on an x86 CPU emulator
// in real mode, with the software PC as its hardware: its port accesses, its
// stores to segment A000h and its BIOS and DOS calls all reach a pc::Machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "softpc/machine.h"

struct uc_struct;

namespace com {

// Segment that the program is loaded into: its PSP at offset 0, the image at 100h.
inline constexpr std::uint16_t load_segment = 0x1000;
inline constexpr std::uint16_t image_offset = 0x100;
inline constexpr std::uint16_t initial_sp = 0xFFFE;
// The image, the return word and some stack fit in one segment.
inline constexpr std::size_t max_image_size = 0xFF00 - 0x100;

enum class Ending {
  none,            // not ended: paused by a machine hook
  terminate_call,  // DOS INT 21h AH = 4Ch
  program_end,     // INT 20h, also reached by RET to the PSP
  break_taken,     // a break seen by the display-string call
  fault,           // a service the software PC does not provide, or a CPU error
};

struct Outcome {
  Ending ending = Ending::none;
  int status = 0;     // return code of a terminate call or a break
  std::string fault;  // what went wrong, for Ending::fault
};

// The cost of one frame: the instructions and the bytes stored to video memory
// from the read of input status 1 that sees a retrace end to the next read of
// it (the program's next wait), neither read counted.
struct FrameCost {
  std::uint64_t instructions = 0;
  std::uint64_t stores = 0;
};

// The processor whose FLAGS the program sees: an 80386 (what the emulator
// is), or an earlier one, whose FLAGS bits 12-15 read back fixed: all set on
// an 8086, all clear on an 80286 in real mode.
enum class Processor { i386, i286, i8086 };

class ComRunner {
 public:
  // Loads `image` as DOS loads a .COM: CS = DS = ES = SS = load_segment,
  // IP = 100h, SP = FFFEh with a 0000h word on the stack so that RET reaches
  // the PSP's INT 20h. Counting instructions hooks every instruction, which
  // slows the run several times. Throws std::invalid_argument for an image
  // that does not fit and std::runtime_error if the emulator fails to start.
  ComRunner(pc::Machine& machine, std::span<const std::uint8_t> image, bool count_instructions = false);
  ~ComRunner();
  ComRunner(const ComRunner&) = delete;
  ComRunner& operator=(const ComRunner&) = delete;

  // Runs, or resumes, until the program ends or a machine hook calls pause().
  // Once ended, returns the same outcome again. An exception thrown by a
  // machine hook ends the run and is rethrown here.
  Outcome run();
  // Called from a machine hook: run() returns once the current instruction is done.
  void pause();
  // From now on each PUSHF leaves FLAGS bits 12-15 on the stack as `processor`
  // has them. Slows the run as counting does.
  void emulate_flags_of(Processor processor);

  bool ended() const { return outcome_.ending != Ending::none; }
  pc::Machine& machine() { return machine_; }

  // Counted from the start; instructions only when counting.
  std::uint64_t instructions() const { return instructions_; }
  std::uint64_t video_stores() const { return video_stores_; }
  std::uint64_t video_reads() const { return video_reads_; }
  // Reads of input status 1 that saw a retrace end: the frames begun.
  std::uint64_t frames_begun() const { return frames_begun_; }
  // One entry per frame that reached the next wait.
  const std::vector<FrameCost>& frame_costs() const { return frame_costs_; }

  // The program's memory, for tests.
  std::vector<std::uint8_t> read_memory(std::uint16_t segment, std::uint16_t offset, std::size_t size) const;

 private:
  struct Hooks;
  friend struct Hooks;

  void stop(Outcome outcome);
  void fail(std::string what);
  void interrupt(std::uint32_t number);
  void video_call();
  void keyboard_call();
  void dos_call();
  std::uint32_t port_in(std::uint16_t port, int size);
  void port_out(std::uint16_t port, int size, std::uint32_t value);
  void status_read(std::uint8_t value);
  void emulate_flags(std::uint64_t address);

  std::uint16_t reg16(int reg) const;
  void set_reg16(int reg, std::uint16_t value);
  void set_zero_flag(bool set);

  pc::Machine& machine_;
  uc_struct* uc_ = nullptr;
  bool counting_;
  Processor processor_ = Processor::i386;
  bool flags_pushed_ = false;
  Outcome outcome_;
  bool pause_requested_ = false;
  std::exception_ptr hook_error_;

  std::uint64_t instructions_ = 0;
  std::uint64_t video_stores_ = 0;
  std::uint64_t video_reads_ = 0;
  std::uint64_t frames_begun_ = 0;
  std::vector<FrameCost> frame_costs_;
  bool last_status_in_retrace_ = false;
  bool in_frame_ = false;
  FrameCost frame_start_;
};

// The bytes of a program file; throws std::runtime_error if it cannot be read.
std::vector<std::uint8_t> read_program_file(const std::string& path);

}  // namespace com
