#include "softpc/program.h"

#include <algorithm>
#include <vector>

#include "flow/flow.h"

// The program's changing data (platform/program_data.h): the section between
// these symbols, which the linker makes. Weak, since a program that links
// the software PC without running the core has no such section.
extern "C" [[gnu::weak]] unsigned char __start_advert_data[];
extern "C" [[gnu::weak]] unsigned char __stop_advert_data[];

namespace pc {

namespace {

Machine* running = nullptr;

// The section as the program file holds it, taken during static
// initialisation, before anything can run the program and change it.
const std::vector<unsigned char> stored_data(__start_advert_data, __stop_advert_data);

}  // namespace

Machine& current_machine() { return *running; }

AttachedMachine::AttachedMachine(Machine& machine) : previous_(running) {
  if (previous_) previous_->memory.attach(false);
  running = &machine;
  machine.memory.attach(true);
}

AttachedMachine::~AttachedMachine() {
  running->memory.attach(false);
  running = previous_;
  if (running) running->memory.attach(true);
}

int run_program(Machine& machine) {
  std::copy(stored_data.begin(), stored_data.end(), __start_advert_data);
  AttachedMachine attached(machine);
  try {
    advert::start();
  } catch (const ProcessExit& exit) {
    return exit.status;
  }
}

}  // namespace pc
