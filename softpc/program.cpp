#include "softpc/program.h"

#include <cstdint>

#include "bands/bands.h"
#include "flow/flow.h"

namespace pc {

namespace {

Machine* running = nullptr;

// The program's changing data items with the values they have in the program
// file, captured before the first run changes them.
struct ProgramData {
  std::uint16_t phase_a, phase_b, video_segment;
  std::uint32_t centre_pair;

  static ProgramData capture() {
    return {advert::phase_a, advert::phase_b, advert::video_segment, advert::centre_pair};
  }
  void restore() const {
    advert::phase_a = phase_a;
    advert::phase_b = phase_b;
    advert::video_segment = video_segment;
    advert::centre_pair = centre_pair;
  }
};

const ProgramData& stored_data() {
  static const ProgramData data = ProgramData::capture();
  return data;
}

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
  stored_data().restore();
  AttachedMachine attached(machine);
  try {
    advert::start();
  } catch (const ProcessExit& exit) {
    return exit.status;
  }
}

}  // namespace pc
