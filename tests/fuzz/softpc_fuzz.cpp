// SPDX-License-Identifier: MIT
// Drives the software PC with arbitrary sequences of port accesses, video
// stores, mode switches, keystrokes, DOS strings and scan-outs, and checks
// after every step what must hold whatever a program does to the machine.
//
// An input is a sequence of steps: an operation byte, then its operands, little
// endian (see Op). Bit 7 of the operation byte sends the step through the
// platform calls, the program's own path, where there is one; otherwise it
// calls the machine directly. A missing operand byte reads as 0.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/vga_regs.h"
#include "softpc/clock.h"
#include "softpc/machine.h"
#include "softpc/program.h"

namespace {

// The position of each name is its code in an input, so inserting or reordering entries changes
// what saved inputs do. op_count has to stay last, because it is the divisor that brings any byte
// into range.
enum Op : std::uint8_t {
  op_in8,                 // port16
  op_out8,                // port16 value8
  op_out16,               // port16 value16
  op_vga_in8,             // pick8: one of vga_ports
  op_vga_out8,            // pick8 value8
  op_vga_out16,           // pick8 value16
  op_store8,              // offset16 value8
  op_store32,             // offset16 value32
  op_address_video,       // segment16
  op_address_vga,         //
  op_set_mode,            // mode8
  op_set_graphics_mode,   //
  op_push_key,            // scan8 character8
  op_key_waiting,         //
  op_read_key,            //
  op_display_bounded,     // length8, that many bytes
  op_display_terminated,  // length8, that many bytes; a "$" is put after them
  op_scan_out,            // seed8: picks the pixels compared
  op_colour_table,        //
  op_toggle_redirect,     // standard output redirected or on the console
  op_count
};

constexpr std::uint8_t platform_path_bit = 0x80;
constexpr int scan_outs_per_input = 1;  // a scan-out costs as much as thousands of other steps
constexpr int sampled_pixels = 64;

// Lets a single byte pick a port that matters; an arbitrary 16-bit port number would seldom land
// on one of these eight.
constexpr std::uint16_t vga_ports[] = {
    vga::attr_port,           vga::attr_data_read_port,  vga::seq_index_port, vga::seq_data_port,
    vga::dac_read_index_port, vga::dac_write_index_port, vga::dac_data_port,  vga::input_status_1_port,
};
constexpr int vga_port_count = sizeof vga_ports / sizeof vga_ports[0];

// Ctrl-Break is recognised by scan code and character both being 0, where Ctrl-C is recognised by
// its character alone.
constexpr std::uint8_t ctrl_break_scan = 0x00;

// Aborting is what makes the fuzzer report the input and keep it. Unlike assert, this also works
// in builds that define NDEBUG.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "software PC invariant broken: %s\n", what);
  std::abort();
}

// A cursor over the fuzzer's buffer, which it does not own and which must outlive it. at_ never
// passes size_.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  // At the end of the input this returns 0 and stays put, so a step cut short still runs, with
  // zeros for its missing operands.
  std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t u16() {
    // Read in a statement of its own because C++ leaves the order of the operands of | open. The
    // bytes 34h 12h give 1234h.
    std::uint8_t low = u8();
    return static_cast<std::uint16_t>(low | u8() << 8);
  }
  std::uint32_t u32() {
    std::uint32_t low = u16();
    // Widened before the shift, so that a high half of 8000h or more can't overflow a signed int.
    return low | static_cast<std::uint32_t>(u16()) << 16;
  }
  // Up to `count` bytes, fewer at the end of the input.
  std::vector<std::uint8_t> bytes(std::size_t count) {
    // The subtraction can't wrap, since at_ is at most size_. At the end of the input it gives an
    // empty vector.
    std::size_t n = std::min(count, size_ - at_);
    std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
    at_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes around the machine that nothing may touch.
struct Canary {
  // Not zero, so that a stray clearing of memory shows as well as a stray store.
  static constexpr std::uint8_t pattern = 0xA5;
  std::array<std::uint8_t, 64> bytes;
  Canary() { bytes.fill(pattern); }
  bool intact() const {
    for (std::uint8_t b : bytes)
      if (b != pattern) return false;
    return true;
  }
};

// The order of members matters: the canaries must come first and last to enclose the rest, and the
// clock must be built before the machine that refers to it.
struct GuardedMachine {
  Canary front;
  pc::VirtualClock clock;
  pc::Machine machine{clock};
  Canary back;

  bool untouched_around() const { return front.intact() && back.intact(); }
};

const std::uint8_t zero_plane[pc::plane_size] = {};

bool planes_clear(const pc::Machine& m) {
  for (int k = 0; k < screen::plane_count; ++k)
    if (std::memcmp(m.memory.planes[k], zero_plane, pc::plane_size) != 0) return false;
  return true;
}

// An 8-bit component widened from 6 bits repeats its top two bits at the bottom.
bool widened_from_6_bits(std::uint32_t colour) {
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned c = (colour >> shift) & 0xFF;
    // Six-bit 40, 101000b, widens to 10100010b = 162: its low two bits and its top two are both
    // 10b. A component merely shifted left would give 160 and fail.
    if ((c & 3) != c >> 6) return false;
  }
  return (colour >> 24) == 0xFF;
}

// Drives one machine and holds two more that no step touches. The hooks capture `this`, so a
// Session has to stay at one address while its machine can still call them.
class Session {
 public:
  Session() : attached_(fuzzed_->machine) {
    m().on_retrace = [](pc::Machine& machine) {
      require(machine.status.last_retrace_frame() >= 0, "the retrace hook runs in a retrace");
    };
    // Runs inside the machine's mode switch and compares against what set_mode noted just before
    // it, so any step that switches the mode must go through set_mode.
    m().before_mode_set = [this](pc::Machine& machine, std::uint8_t new_mode) {
      require(machine.mode == mode_before_, "the mode-set hook sees the old mode");
      require(new_mode == mode_asked_, "the mode-set hook is told the new mode");
      mode_hook_ran_ = true;
    };
  }

  void run(Input& in) {
    while (!in.empty()) {
      std::uint8_t code = in.u8();
      bool platform_path = code & platform_path_bit;
      // Bit 7 is removed before the remainder is taken: 8Ch is a push_key through the platform
      // path, and 15h is 21, which wraps to 1, op_out8.
      step(static_cast<Op>((code & ~platform_path_bit) % op_count), platform_path, in);
      check_machine();
    }
    // Machines beside the one driven keep their memory untouched.
    for (const GuardedMachine* guard : {guard_before_.get(), guard_after_.get()}) {
      // Once at the end is enough, since damage to a machine that nothing drives stays where it
      // is.
      require(guard->untouched_around(), "canaries around a neighbouring machine");
      require(planes_clear(guard->machine), "a neighbouring machine's planes stay clear");
    }
  }

 private:
  pc::Machine& m() { return fuzzed_->machine; }

  // Operands are read into locals before the call wherever there are two, because the order in
  // which function arguments are evaluated is not fixed, and another order would decode the same
  // input differently.
  void step(Op op, bool platform_path, Input& in) {
    switch (op) {
      case op_in8:
        read_port(in.u16(), platform_path);
        break;
      case op_out8: {
        std::uint16_t port = in.u16();
        write_port8(port, in.u8(), platform_path);
        break;
      }
      case op_out16: {
        std::uint16_t port = in.u16();
        write_port16(port, in.u16(), platform_path);
        break;
      }
      case op_vga_in8:
        read_port(vga_ports[in.u8() % vga_port_count], platform_path);
        break;
      case op_vga_out8: {
        std::uint16_t port = vga_ports[in.u8() % vga_port_count];
        write_port8(port, in.u8(), platform_path);
        break;
      }
      case op_vga_out16: {
        std::uint16_t port = vga_ports[in.u8() % vga_port_count];
        write_port16(port, in.u16(), platform_path);
        break;
      }
      case op_store8: {
        std::uint16_t offset = in.u16();
        std::uint8_t value = in.u8();
        store(offset, value, 1, platform_path);
        break;
      }
      case op_store32: {
        std::uint16_t offset = in.u16();
        std::uint32_t value = in.u32();
        store(offset, value, 4, platform_path);
        break;
      }
      case op_address_video:
        address_video(in.u16(), platform_path);
        break;
      case op_address_vga:
        // A random segment hits the video segment once in 65,536 tries; this step makes stores
        // that reach the planes common.
        address_video(screen::video_segment, platform_path);
        break;
      case op_set_mode:
        set_mode(in.u8(), platform_path);
        break;
      case op_set_graphics_mode:
        set_mode(vga::mode_640x480x16, platform_path);
        break;
      case op_push_key: {
        // Braces evaluate their items from left to right, so the scan code is read first without a
        // local.
        pc::Keystroke key{in.u8(), in.u8()};
        push_key(key);
        break;
      }
      case op_key_waiting:
        key_waiting(platform_path);
        break;
      case op_read_key:
        read_key(platform_path);
        break;
      case op_display_bounded:
        display(in.bytes(in.u8()), false, platform_path);
        break;
      case op_display_terminated:
        display(in.bytes(in.u8()), true, platform_path);
        break;
      case op_scan_out:
        scan_out(in.u8());
        break;
      case op_colour_table:
        colour_table();
        break;
      case op_toggle_redirect:
        // output_ receives the text only while the hook is set; display() empties it before each
        // call and reads it afterwards.
        if (m().redirected_stdout)
          m().redirected_stdout = nullptr;
        else
          m().redirected_stdout = [this](const char* bytes, std::size_t n) { output_.append(bytes, n); };
        break;
      // The remainder in run() never gives this value; the case only completes the switch.
      case op_count:
        break;
    }
  }

  void read_port(std::uint16_t port, bool platform_path) {
    if (platform_path)
      platform::in8(port);
    else
      m().in8(port);
    // The value read is ignored; what matters is the side effect, after which the next write to
    // 3C0h is taken as an index.
    if (port == vga::input_status_1_port)
      require(!m().attribute.expects_data, "a read of input status 1 resets the attribute flip-flop");
  }

  void write_port8(std::uint16_t port, std::uint8_t value, bool platform_path) {
    // Noted before the write, since the check below is that this one write turned it over,
    // whichever way it stood.
    bool expected_data = m().attribute.expects_data;
    if (platform_path)
      platform::out8(port, value);
    else
      m().out8(port, value);
    if (port == vga::attr_port)
      require(m().attribute.expects_data != expected_data, "a write to 3C0h flips the attribute flip-flop");
  }

  // Has no check of its own; check_machine still runs after it.
  void write_port16(std::uint16_t port, std::uint16_t value, bool platform_path) {
    if (platform_path)
      platform::out16(port, value);
    else
      m().out16(port, value);
  }

  void address_video(std::uint16_t segment, bool platform_path) {
    if (platform_path)
      platform::address_video(segment);
    else
      m().address_video(segment);
    require(m().video_segment == segment, "address_video loads the segment");
  }

  // A store reaches exactly the planes the Map Mask enables, at exactly its
  // offset, and only within segment A000h.
  void store(std::uint16_t offset, std::uint32_t value, int width, bool platform_path) {
    // Segment and mask are taken before the store, as they decide what it should do. With any
    // other segment loaded no plane may change, whatever the mask.
    const bool reaches = m().video_segment == screen::video_segment;
    const std::uint8_t mask = m().sequencer.map_mask();
    std::uint8_t before[4][screen::plane_count];
    for (int i = 0; i < width; ++i)
      for (int k = 0; k < screen::plane_count; ++k)
        before[i][k] = m().memory.planes[k][static_cast<std::uint16_t>(offset + i)];

    if (width == 1 && platform_path)
      platform::store8(offset, static_cast<std::uint8_t>(value));
    else if (width == 1)
      m().store8(offset, static_cast<std::uint8_t>(value));
    else if (platform_path)
      platform::store32(offset, value);
    else
      m().store32(offset, value);

    for (int i = 0; i < width; ++i) {
      std::uint16_t at = static_cast<std::uint16_t>(offset + i);
      // Lowest byte first: storing 44332211h puts 11h at the offset and 44h three bytes on.
      std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * i));
      for (int k = 0; k < screen::plane_count; ++k) {
        // Bit k of the mask stands for plane k, so a mask of 08h lets the byte into plane 3 alone.
        bool enabled = reaches && (mask >> k & 1);
        require(m().memory.planes[k][at] == (enabled ? byte : before[i][k]),
                "a store reaches the enabled planes and leaves the others");
      }
    }
  }

  void set_mode(std::uint8_t mode, bool platform_path) {
    mode_before_ = m().mode;
    mode_asked_ = mode;
    // Cleared before each switch; otherwise a hook run from an earlier switch would satisfy the
    // check after the call.
    mode_hook_ran_ = false;
    if (platform_path)
      platform::bios_set_mode(mode);
    else
      m().set_mode(mode);
    require(mode_hook_ran_, "a mode switch calls the mode-set hook");
    require(m().mode == mode, "the mode is switched");
    // The promises below are checked for mode 12h alone; for other modes nothing is required of
    // planes, mask or cursor.
    if (mode != vga::mode_640x480x16) return;
    require(planes_clear(m()), "mode 12h clears the planes");
    require(m().sequencer.map_mask() == vga::map_mask_all_planes, "mode 12h enables all planes");
    require(m().console.row == 0 && m().console.column == 0, "mode 12h homes the cursor");
    require(m().attribute.picture_enabled(), "mode 12h shows the picture");
  }

  void push_key(pc::Keystroke key) {
    int before = m().keyboard.size();
    bool taken = m().keyboard.push(key);
    // A full buffer must refuse the keystroke and keep its size. `taken` counts as 0 or 1 in the
    // next check.
    require(taken == (before < pc::keyboard_capacity), "the buffer takes keystrokes until full");
    require(m().keyboard.size() == before + taken, "a taken keystroke is buffered");
  }

  void key_waiting(bool platform_path) {
    int before = m().keyboard.size();
    bool waiting = platform_path ? platform::bios_key_waiting() : m().key_waiting();
    // The size may fall, because F11 and F12 in front of an ordinary key are discarded by the
    // question itself. If nothing else is buffered, the answer is no and the buffer ends up empty.
    require(m().keyboard.size() <= before, "key-waiting adds nothing");
    require(waiting == (m().keyboard.size() > 0), "key-waiting reports a buffered keystroke");
    if (waiting) require(!pc::is_enhanced_only(m().keyboard.peek()), "key-waiting leaves out F11 and F12");
  }

  void read_key(bool platform_path) {
    // Has to come before the size is taken: asking discards leading F11 and F12 keystrokes, which
    // would otherwise be counted in `before` and make the last check fail.
    bool waiting = m().keyboard.key_waiting();
    pc::Keystroke head = waiting ? m().keyboard.peek() : pc::Keystroke{};
    int before = m().keyboard.size();
    if (platform_path) {
      platform::bios_read_key();
    } else {
      pc::Keystroke key = m().read_key();
      // With nothing waiting, `head` is a zero keystroke, and that is what the call must return
      // instead of blocking. Through the platform path only the effect on the buffer is checked.
      require(key == head, "read-key returns the keystroke at the head");
    }
    require(m().keyboard.size() == (waiting ? before - 1 : 0), "read-key removes one keystroke");
  }

  void display(const std::vector<std::uint8_t>& text, bool terminated, bool platform_path) {
    // The outcome is worked out from the head of the buffer before the call, because a break
    // consumes the evidence. As in read_key, asking first settles which keystroke is the head.
    bool waiting = m().keyboard.key_waiting();
    pc::Keystroke head = waiting ? m().keyboard.peek() : pc::Keystroke{};
    bool is_break =
        waiting && (head.character == pc::ctrl_c_character || (head.scan == ctrl_break_scan && head.character == 0));
    int keys_before = m().keyboard.size();
    std::size_t shown = 0;
    while (shown < text.size() && text[shown] != '$') ++shown;
    // Emptied here so that what is compared below comes from this call alone.
    output_.clear();

    bool exited = false;
    try {
      if (terminated) {
        // Exactly as long as the string, so that a read past its "$" is caught.
        std::unique_ptr<char[]> string(new char[text.size() + 1]);
        std::copy(text.begin(), text.end(), string.get());
        string[text.size()] = '$';
        if (platform_path)
          platform::dos_display_string(string.get());
        else
          m().display_string(string.get());
      } else {
        // This form gets no "$" added, so the length alone must stop it. The block is exactly that
        // long, so a memory checker sees a read beyond it. Zero bytes is a valid case.
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[text.size()]);
        std::copy(text.begin(), text.end(), bytes.get());
        m().display_string(bytes.get(), text.size());
      }
    } catch (const pc::ProcessExit& exit) {
      require(exit.status == 0, "a break ends the process with status 0");
      exited = true;
    }
    // Works both ways: a break that is ignored fails, and so does an exit without one.
    require(exited == is_break, "a Ctrl-C or Ctrl-Break at the head of the buffer, and only that, breaks");
    if (exited) {
      require(m().keyboard.size() == keys_before - 1, "a break consumes its keystroke");
      require(output_.empty(), "a break writes nothing");
    } else if (m().redirected_stdout) {
      // For "ab$c" the output must be "ab"; without a "$" in the bounded form it is the whole
      // text. On the console the text is not compared, and check_machine watches only the cursor.
      require(output_ == std::string(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shown)),
              "redirected output is the string up to its first \"$\"");
    }
  }

  void scan_out(std::uint8_t seed) {
    // Later scan-out steps still use up their seed byte, so the steps after them decode the same.
    if (scan_outs_ == scan_outs_per_input) return;
    ++scan_outs_;
    // Static, so the buffer is allocated once for the whole process and not for every input.
    static std::vector<std::uint32_t> pixels(screen::pixels);
    m().scan_out(pixels.data());
    const pc::ColourTable colours = m().colour_table();
    // A few pixels rebuilt from the planes, bit by bit.
    std::uint32_t pick = seed * 2654435761u + 1;
    for (int n = 0; n < sampled_pixels; ++n) {
      // Unsigned arithmetic wraps at 32 bits by definition, and the sequence depends on the seed
      // alone, so a failing input compares the same pixels when it is run again.
      pick = pick * 1664525u + 1013904223u;
      // The first two picks are fixed on the first and last pixel, where an error at the ends of
      // the picture would show.
      std::uint32_t pixel = n == 0 ? 0 : n == 1 ? pixels.size() - 1 : (pick >> 8) % pixels.size();
      std::uint32_t byte = pixel / 8;
      // The leftmost pixel of a byte is its highest bit: pixel 13 lies in byte 1, at bit 2.
      int bit = 7 - static_cast<int>(pixel % 8);
      int value = 0;
      // Plane k supplies bit k of the colour number, so a pixel set in planes 1 and 3 has colour
      // 10.
      for (int k = 0; k < screen::plane_count; ++k) value |= (m().memory.planes[k][byte] >> bit & 1) << k;
      require(pixels[pixel] == colours[value], "a pixel shows the colour of its plane bits");
    }
  }

  void colour_table() {
    const pc::ColourTable colours = m().colour_table();
    // Both conditions are needed for real colours: the picture enabled and the machine in mode
    // 12h.
    bool shown = m().attribute.picture_enabled() && m().mode == vga::mode_640x480x16;
    for (std::uint32_t colour : colours) {
      if (!shown) require(colour == 0xFF000000u, "a blanked or text-mode picture is black");
      require(widened_from_6_bits(colour), "colours are opaque 6-bit components widened to 8");
    }
  }

  // Holds after every step, whichever it was, so a step that breaks a rule is caught before the
  // next one can hide it.
  void check_machine() {
    const pc::Machine& machine = m();
    require(fuzzed_->untouched_around(), "canaries around the machine");
    // The cursor must already have wrapped or scrolled when a step ends; a row of 30 or a column
    // of 80 is never left for the next character to sort out.
    require(machine.console.row >= 0 && machine.console.row < screen::text_rows && machine.console.column >= 0 &&
                machine.console.column < screen::text_columns,
            "the console cursor stays inside its 80x30 cells");
    for (const pc::Rgb6& rgb : machine.dac.entries)
      require(rgb.red <= vga::dac_component_mask && rgb.green <= vga::dac_component_mask &&
                  rgb.blue <= vga::dac_component_mask,
              "DAC components keep 6 bits");
    for (std::uint8_t component : machine.dac.pending)
      require(component <= vga::dac_component_mask, "pending DAC components keep 6 bits");
    // These select red, green or blue as 0, 1 or 2, so after blue they must return to 0 and not
    // reach 3.
    require(machine.dac.write_component < 3 && machine.dac.read_component < 3, "the DAC counts red, green, blue");
    int keys = machine.keyboard.size();
    require(keys >= 0 && keys <= pc::keyboard_capacity, "the keyboard buffer holds 0 to 15 keystrokes");
    require((machine.attribute.index & ~(vga::attr_index_mask | vga::attr_palette_enable)) == 0,
            "the attribute index keeps bits 0-5");
    std::int64_t now = fuzzed_->clock.now();
    // Equal times pass, since many steps take no time on the virtual clock.
    require(now >= last_time_, "time never runs backwards");
    last_time_ = now;
  }

  // Neighbours in memory on either side of the machine driven.
  std::unique_ptr<GuardedMachine> guard_before_ = std::make_unique<GuardedMachine>();
  std::unique_ptr<GuardedMachine> fuzzed_ = std::make_unique<GuardedMachine>();
  std::unique_ptr<GuardedMachine> guard_after_ = std::make_unique<GuardedMachine>();
  // Declared after fuzzed_ because members are initialised in this order and it takes that
  // machine; it is also destroyed first. While it lives, the platform calls reach the machine
  // being driven.
  pc::AttachedMachine attached_;

  std::string output_;
  std::int64_t last_time_ = 0;
  int scan_outs_ = 0;
  std::uint8_t mode_before_ = 0;
  std::uint8_t mode_asked_ = 0;
  bool mode_hook_ran_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  // A new Session for each input, so no machine state carries over and a failure can be repeated
  // from its input alone.
  Session session;
  session.run(input);
  return 0;
}
