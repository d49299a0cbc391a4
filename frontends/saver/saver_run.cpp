// SPDX-License-Identifier: MIT
#include "frontends/saver/saver_run.h"

#include <cerrno>
#include <cstdlib>

#include "frontends/process/live_run.h"
#include "frontends/process/process.h"
#include "softpc/clock.h"

namespace saver {

std::optional<unsigned long> parse_window_id(const std::string& text) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  // strtoul alone would take a leading space or sign and stop quietly at a stray character, so the
  // characters are checked first: "0x1g" is refused, and so is a bare "0x", too short to count as
  // hexadecimal, on its x.
  for (char c : digits)
    if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return std::nullopt;
  errno = 0;
  unsigned long id = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
  // X resource ids are 29 bits; 0 is None.
  if (errno == ERANGE || id == 0 || id > 0x1FFFFFFF) return std::nullopt;
  return id;
}

TargetChoice choose_target(bool root, const std::optional<std::string>& window_id) {
  auto named = [](const std::string& text, const char* by) {
    std::optional<unsigned long> id = parse_window_id(text);
    if (!id)
      return TargetChoice{std::nullopt,
                          std::string(by) + " '" + text + "' is not a window id (decimal, or hexadecimal after 0x)"};
    return TargetChoice{Target{id, by}, ""};
  };
  if (window_id) return named(*window_id, "--window-id");
  // Once the variable is set, an empty or malformed value gives the error; it does not fall back
  // to --root.
  if (const char* daemon_window = std::getenv("XSCREENSAVER_WINDOW"))
    return named(daemon_window, "XSCREENSAVER_WINDOW");
  if (root) return {Target{std::nullopt, "--root"}, ""};
  return {};
}

int run(const Target& target) {
  // Comes before open(), so that a signal while the window opens ends the process through
  // EndAtOnce, and one just after is seen by run_live.
  process::catch_ending_signals();
  TargetWindow window;
  window.open(target);
  pc::MonotonicClock clock;
  process::LiveDisplay display;
  display.take_events = [&](pc::Machine&) {
    // Before the events, so that a noted signal ends the run without another call to the X server
    // for this frame.
    process::end_if_signalled();
    window.pump_events();
  };
  display.present = [&](pc::Machine& m, std::optional<std::int64_t>) { window.present(m); };
  return process::run_live(clock, display);
}

}  // namespace saver
