// SPDX-License-Identifier: MIT
// Runs the advertisement on a software PC, as DOS would load and start it.
#pragma once

#include <span>

#include "dressing/message.h"
#include "softpc/machine.h"

namespace pc {

// Replaces the message of the program file, as patching it would: every run
// started after it (run_program, SteppedProgram) prints `bytes`, the
// message_length bytes and the "$" as the display-string call takes them.
void load_message(std::span<const char, advert::message_length + 1> bytes);

// The message as the program file holds it, whatever load_message put in
// its place.
std::span<const char, advert::message_length + 1> stock_message();

// Loads the program afresh (its data as stored in the program file), runs it
// on `machine` until it ends and returns its exit status.
int run_program(Machine& machine);

// The program run one stage at a time, for a host that cannot block: the
// start-up, then one pass of the frame loop per call. Its data is loaded
// afresh on construction; the program's data items are its own, so only one
// exists at a time.
class SteppedProgram {
 public:
  explicit SteppedProgram(Machine& machine);

  // Each runs its stage on the machine and is false once the program has
  // ended. run_frame runs the shut-down as well when the frame's key poll
  // finds a keystroke; after the end neither does anything.
  bool start_up();
  bool run_frame();

  bool ended() const { return ended_; }

 private:
  bool advance(void (*stage)());

  Machine& machine_;
  bool ended_ = false;
};

// The machine that the platform calls of the running program reach.
Machine& current_machine();

// Makes the platform calls reach `machine` while it lives, so that single
// routines of the program can be run on it.
class AttachedMachine {
 public:
  explicit AttachedMachine(Machine& machine);
  ~AttachedMachine();
  AttachedMachine(const AttachedMachine&) = delete;
  AttachedMachine& operator=(const AttachedMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace pc
