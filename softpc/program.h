// Runs the advertisement on a software PC, as DOS would load and start it.
#pragma once

#include "softpc/machine.h"

namespace pc {

// Loads the program afresh (its data as stored in the program file), runs it
// on `machine` until it ends and returns its exit status.
int run_program(Machine& machine);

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
