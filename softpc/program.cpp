// SPDX-License-Identifier: MIT
#include "softpc/program.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "dressing/message.h"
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

// The message a host loaded in place of the program file's, if any.
std::optional<std::array<char, advert::message_length + 1>> loaded_message;

}  // namespace

std::span<const char, advert::message_length + 1> stock_message() {
  // Taken before anything can change it: only a run after load_message
  // does, and load_message asks for it first. The program's message is
  // constant-initialised, so any static initialiser may ask too.
  static const std::array<char, advert::message_length + 1> stock = [] {
    std::array<char, advert::message_length + 1> bytes;
    std::copy(std::begin(advert::message), std::end(advert::message), bytes.begin());
    return bytes;
  }();
  return stock;
}

void load_message(std::span<const char, advert::message_length + 1> bytes) {
  stock_message();
  loaded_message.emplace();
  std::copy(bytes.begin(), bytes.end(), loaded_message->begin());
}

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

namespace {
// The program's data as loading the program file afresh leaves it.
void load_data() {
  std::copy(stored_data.begin(), stored_data.end(), __start_advert_data);
  if (loaded_message) std::copy(loaded_message->begin(), loaded_message->end(), advert::message);
}

// Runs `stage` on `machine`; the exit status if the program ended in it.
template <typename Stage>
std::optional<int> run_stage(Machine& machine, Stage stage) {
  AttachedMachine attached(machine);
  try {
    stage();
  } catch (const ProcessExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}
}  // namespace

int run_program(Machine& machine) {
  load_data();
  return *run_stage(machine, advert::start);
}

SteppedProgram::SteppedProgram(Machine& machine) : machine_(machine) { load_data(); }

bool SteppedProgram::advance(void (*stage)()) {
  if (ended_) return false;
  ended_ = run_stage(machine_, stage).has_value();
  return !ended_;
}

bool SteppedProgram::start_up() { return advance(advert::start_up); }

bool SteppedProgram::run_frame() {
  return advance([] {
    if (advert::run_frame()) advert::shut_down();
  });
}

}  // namespace pc
