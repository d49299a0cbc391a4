// SPDX-License-Identifier: MIT
#include "tests/harness/com_runner.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "platform/display_combination.h"
#include "platform/screen.h"
#include "platform/vga_regs.h"

namespace com {

namespace {

// Real-mode memory: 640 KiB of RAM below the video window. Nothing else is
// mapped, so that a stray access beyond them stops the run as a fault.
constexpr std::uint64_t video_base = std::uint64_t{screen::video_segment} * 16;
constexpr std::uint64_t ram_size = video_base;
constexpr std::uint64_t video_window = 0x10000;

constexpr std::uint32_t segment_size = 0x10000;
constexpr std::uint32_t zero_flag = 1u << 6;
constexpr std::uint16_t flags_12_to_15 = 0xF000;
constexpr std::uint8_t pushf_opcode = 0x9C;

// PSP: INT 20h at offset 0, the top of memory at 2, an empty command tail.
constexpr std::uint16_t psp_top_of_memory = 0x02;
constexpr std::uint16_t psp_command_tail = 0x80;
constexpr std::uint8_t int20_opcode[2] = {0xCD, 0x20};

// Interrupts and functions the software PC provides.
constexpr std::uint32_t bios_video = 0x10;
constexpr std::uint32_t bios_keyboard = 0x16;
constexpr std::uint32_t dos_program_end = 0x20;
constexpr std::uint32_t dos_services = 0x21;
constexpr std::uint8_t video_set_mode = 0x00;
constexpr std::uint8_t keyboard_read = 0x00;
constexpr std::uint8_t keyboard_status = 0x01;
constexpr std::uint8_t dos_display_string = 0x09;
constexpr std::uint8_t dos_terminate = 0x4C;
constexpr std::uint8_t string_terminator = '$';

std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint32_t>(segment) * 16 + offset;
}

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, value);
  return text;
}

void check(uc_err err, const char* what) {
  if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

}  // namespace

// The emulator's callbacks. Each forwards to the runner; a C++ exception must
// not unwind through the emulator, so each catches all and stops the run.
struct ComRunner::Hooks {
  template <typename F>
  static void guarded(ComRunner& runner, F&& body) {
    try {
      body();
    } catch (...) {
      runner.hook_error_ = std::current_exception();
      runner.fail("exception in a machine hook");
    }
  }

  static void interrupt(uc_engine*, std::uint32_t number, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    guarded(runner, [&] { runner.interrupt(number); });
  }

  static std::uint32_t in(uc_engine*, std::uint32_t port, int size, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    std::uint32_t value = 0xFFFFFFFF;
    guarded(runner, [&] { value = runner.port_in(static_cast<std::uint16_t>(port), size); });
    return value;
  }

  static void out(uc_engine*, std::uint32_t port, int size, std::uint32_t value, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    guarded(runner, [&] { runner.port_out(static_cast<std::uint16_t>(port), size, value); });
  }

  static std::uint64_t video_read(uc_engine*, std::uint64_t, unsigned size, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    runner.video_reads_ += size;
    return 0;
  }

  // The window is segment A000h whatever segment register the program used
  // to reach it. A store of several bytes reaches consecutive offsets, lowest
  // byte first.
  static void video_write(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    pc::Machine& m = runner.machine_;
    for (unsigned i = 0; i < size; ++i)
      m.memory.store8(static_cast<std::uint16_t>(offset + i), static_cast<std::uint8_t>(value >> (8 * i)),
                      m.sequencer.map_mask());
    runner.video_stores_ += size;
  }

  static void instruction(uc_engine*, std::uint64_t, std::uint32_t, void* user) {
    ++static_cast<ComRunner*>(user)->instructions_;
  }

  static void flags(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
    auto& runner = *static_cast<ComRunner*>(user);
    guarded(runner, [&] { runner.emulate_flags(address); });
  }
};

ComRunner::ComRunner(pc::Machine& machine, std::span<const std::uint8_t> image, bool count_instructions)
    : machine_(machine), counting_(count_instructions) {
  if (image.size() > max_image_size)
    throw std::invalid_argument("a .COM image holds at most " + std::to_string(max_image_size) + " bytes");
  check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
  try {
    check(uc_mem_map(uc_, 0, ram_size, UC_PROT_ALL), "mapping RAM");
    check(uc_mmio_map(uc_, video_base, video_window, &Hooks::video_read, this, &Hooks::video_write, this),
          "mapping video memory");

    const std::uint32_t psp = linear(load_segment, 0);
    check(uc_mem_write(uc_, psp, int20_opcode, sizeof int20_opcode), "writing the PSP");
    // The end of conventional memory: the video segment.
    const std::uint8_t top[2] = {screen::video_segment & 0xFF, screen::video_segment >> 8};
    check(uc_mem_write(uc_, psp + psp_top_of_memory, top, sizeof top), "writing the PSP");
    const std::uint8_t empty_tail[2] = {0x00, 0x0D};
    check(uc_mem_write(uc_, psp + psp_command_tail, empty_tail, sizeof empty_tail), "writing the PSP");
    check(uc_mem_write(uc_, linear(load_segment, image_offset), image.data(), image.size()), "loading the image");
    // The stack's top word is the 0000h that DOS pushes; RAM starts zeroed.

    for (int reg : {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS}) set_reg16(reg, load_segment);
    set_reg16(UC_X86_REG_FS, 0);
    set_reg16(UC_X86_REG_GS, 0);
    std::uint32_t esp = initial_sp;
    check(uc_reg_write(uc_, UC_X86_REG_ESP, &esp), "setting SP");
    std::uint32_t eip = image_offset;
    check(uc_reg_write(uc_, UC_X86_REG_EIP, &eip), "setting IP");

    uc_hook hook;
    check(uc_hook_add(uc_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&Hooks::interrupt), this, 1, 0),
          "hooking interrupts");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&Hooks::in), this, 1, 0, UC_X86_INS_IN),
          "hooking IN");
    check(uc_hook_add(uc_, &hook, UC_HOOK_INSN, reinterpret_cast<void*>(&Hooks::out), this, 1, 0, UC_X86_INS_OUT),
          "hooking OUT");
    if (counting_)
      check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&Hooks::instruction), this, 1, 0),
            "hooking instructions");
    // Run until a hook stops the emulator, not up to an address.
    check(uc_ctl_exits_enable(uc_), "enabling exits");
  } catch (...) {
    uc_close(uc_);
    throw;
  }
}

ComRunner::~ComRunner() { uc_close(uc_); }

// The emulator also returns after HLT, which on a PC waits for the next
// interrupt; with none to wait for, the program goes on at once.
Outcome ComRunner::run() {
  pause_requested_ = false;
  while (!ended() && !pause_requested_) {
    std::uint32_t begin = linear(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP));
    uc_err err = uc_emu_start(uc_, begin, 0, 0, 0);
    if (err != UC_ERR_OK && !ended())
      fail(std::string("emulator stopped: ") + uc_strerror(err) + " at " + hex(reg16(UC_X86_REG_CS), 4) + ":" +
           hex(reg16(UC_X86_REG_IP), 4));
  }
  if (hook_error_) {
    std::exception_ptr error = hook_error_;
    hook_error_ = nullptr;
    std::rethrow_exception(error);
  }
  return outcome_;
}

void ComRunner::pause() {
  pause_requested_ = true;
  uc_emu_stop(uc_);
}

void ComRunner::emulate_flags_of(Processor processor) {
  processor_ = processor;
  uc_hook hook;
  check(uc_hook_add(uc_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&Hooks::flags), this, 1, 0),
        "hooking instructions");
}

// Called before each instruction: the one before, if a PUSHF, has left FLAGS
// on top of the stack, where they are made the emulated processor's.
void ComRunner::emulate_flags(std::uint64_t address) {
  if (flags_pushed_ && processor_ != Processor::i386) {
    std::uint32_t top = linear(reg16(UC_X86_REG_SS), reg16(UC_X86_REG_SP));
    std::uint8_t word[2];
    check(uc_mem_read(uc_, top, word, sizeof word), "reading the stack");
    std::uint16_t flags = static_cast<std::uint16_t>(word[1] << 8 | word[0]);
    flags = processor_ == Processor::i8086 ? flags | flags_12_to_15 : flags & ~flags_12_to_15;
    word[0] = static_cast<std::uint8_t>(flags);
    word[1] = static_cast<std::uint8_t>(flags >> 8);
    check(uc_mem_write(uc_, top, word, sizeof word), "writing the stack");
  }
  std::uint8_t opcode = 0;
  check(uc_mem_read(uc_, address, &opcode, 1), "reading an instruction");
  flags_pushed_ = opcode == pushf_opcode;
}

void ComRunner::stop(Outcome outcome) {
  if (!ended()) outcome_ = std::move(outcome);
  uc_emu_stop(uc_);
}

void ComRunner::fail(std::string what) {
  Outcome outcome;
  outcome.ending = Ending::fault;
  outcome.fault = std::move(what);
  stop(std::move(outcome));
}

std::uint16_t ComRunner::reg16(int reg) const {
  std::uint32_t value = 0;
  uc_reg_read(uc_, reg, &value);
  return static_cast<std::uint16_t>(value);
}

void ComRunner::set_reg16(int reg, std::uint16_t value) {
  std::uint32_t wide = value;
  check(uc_reg_write(uc_, reg, &wide), "setting a register");
}

// The emulator runs the service in place of the INT instruction: the flags it
// returns are set directly, as the firmware's IRET would leave them.
void ComRunner::set_zero_flag(bool set) {
  std::uint32_t flags = 0;
  uc_reg_read(uc_, UC_X86_REG_EFLAGS, &flags);
  flags = set ? flags | zero_flag : flags & ~zero_flag;
  uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags);
}

std::vector<std::uint8_t> ComRunner::read_memory(std::uint16_t segment, std::uint16_t offset, std::size_t size) const {
  std::vector<std::uint8_t> bytes(size);
  check(uc_mem_read(uc_, linear(segment, offset), bytes.data(), size), "reading memory");
  return bytes;
}

void ComRunner::interrupt(std::uint32_t number) {
  switch (number) {
    case bios_video:
      video_call();
      break;
    case bios_keyboard:
      keyboard_call();
      break;
    case dos_services:
      dos_call();
      break;
    case dos_program_end:
      stop({Ending::program_end, 0, {}});
      break;
    default:
      fail("interrupt " + hex(number, 2) + " is not provided");
  }
}

// A BIOS without the display combination call returns from it with the
// registers unchanged.
void ComRunner::video_call() {
  std::uint16_t ax = reg16(UC_X86_REG_AX);
  if (ax == vga::read_display_combination) {
    if (std::optional<std::uint8_t> code = machine_.read_display_combination()) {
      set_reg16(UC_X86_REG_AX, (ax & 0xFF00) | vga::display_combination_supported);
      set_reg16(UC_X86_REG_BX, *code);  // BH = 0: no second display
    }
    return;
  }
  if (ax >> 8 != video_set_mode) return fail("INT 10h AX = " + hex(ax, 4) + " is not provided");
  machine_.set_mode(static_cast<std::uint8_t>(ax));
}

void ComRunner::keyboard_call() {
  std::uint16_t ax = reg16(UC_X86_REG_AX);
  switch (ax >> 8) {
    case keyboard_read: {
      pc::Keystroke key = machine_.read_key();
      set_reg16(UC_X86_REG_AX, static_cast<std::uint16_t>(key.scan << 8 | key.character));
      break;
    }
    case keyboard_status: {
      bool waiting = machine_.key_waiting();
      if (waiting) {
        pc::Keystroke key = machine_.keyboard.peek();
        set_reg16(UC_X86_REG_AX, static_cast<std::uint16_t>(key.scan << 8 | key.character));
      }
      set_zero_flag(!waiting);
      break;
    }
    default:
      fail("INT 16h AH = " + hex(ax >> 8, 2) + " is not provided");
  }
}

void ComRunner::dos_call() {
  std::uint16_t ax = reg16(UC_X86_REG_AX);
  switch (ax >> 8) {
    case dos_display_string: {
      // The string may run to the end of its segment, not beyond.
      std::uint16_t dx = reg16(UC_X86_REG_DX);
      std::vector<std::uint8_t> text = read_memory(reg16(UC_X86_REG_DS), dx, segment_size - dx);
      try {
        machine_.display_string(text.data(), text.size());
      } catch (const pc::ProcessExit& exit) {
        return stop({Ending::break_taken, exit.status, {}});
      }
      set_reg16(UC_X86_REG_AX, static_cast<std::uint16_t>((ax & 0xFF00) | string_terminator));
      break;
    }
    case dos_terminate:
      stop({Ending::terminate_call, ax & 0xFF, {}});
      break;
    default:
      fail("INT 21h AH = " + hex(ax >> 8, 2) + " is not provided");
  }
}

// Wider accesses go to consecutive ports, lowest byte first.
std::uint32_t ComRunner::port_in(std::uint16_t port, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    std::uint16_t at = static_cast<std::uint16_t>(port + i);
    std::uint8_t byte = machine_.in8(at);
    if (at == vga::input_status_1_port) status_read(byte);
    value |= static_cast<std::uint32_t>(byte) << (8 * i);
  }
  return value;
}

void ComRunner::port_out(std::uint16_t port, int size, std::uint32_t value) {
  for (int i = 0; i < size; ++i)
    machine_.out8(static_cast<std::uint16_t>(port + i), static_cast<std::uint8_t>(value >> (8 * i)));
}

// A read that sees the retrace over, right after one that saw it on, ends the
// program's wait: a frame begins. Its next read of the register ends it.
void ComRunner::status_read(std::uint8_t value) {
  // The read's own instruction has been counted; the frame's do not include it.
  std::uint64_t executed = counting_ ? instructions_ - 1 : 0;
  if (in_frame_) {
    frame_costs_.push_back({executed - frame_start_.instructions, video_stores_ - frame_start_.stores});
    in_frame_ = false;
  }
  bool in_retrace = value & vga::status_vertical_retrace;
  if (last_status_in_retrace_ && !in_retrace) {
    ++frames_begun_;
    in_frame_ = true;
    frame_start_ = {instructions_, video_stores_};
  }
  last_status_in_retrace_ = in_retrace;
}

std::vector<std::uint8_t> read_program_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace com
