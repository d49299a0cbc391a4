// SPDX-License-Identifier: MIT
// A board's own text: the file's layout into the message and what the
// screen shows of it, against the console font and a code chart of its own.
#include "frontends/message_file/message_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontends/formats/text.h"
#include "platform/screen.h"
#include "softpc/font/console_font.h"
#include "softpc/frame_schedule.h"
#include "softpc/program.h"
#include "tests/support/export_run.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

using message_file::Message;

// One character of a test text: as the file holds it and as code page 437's
// chart gives its byte (IBM's chart, written out here).
struct Char {
  // One character may take several bytes here: U+2554 is E2h 95h 94h, yet it fills a single screen
  // cell.
  std::string utf8;
  // Unsigned, so that FFh for the no-break space can index the font directly as 255.
  unsigned byte;
};

// Box drawing, shades and blocks, accented letters, Greek and signs.
const Char box_tl{"\u2554", 0xC9}, box_h{"\u2550", 0xCD}, box_tr{"\u2557", 0xBB}, box_v{"\u2551", 0xBA},
    box_bl{"\u255A", 0xC8}, box_br{"\u255D", 0xBC}, line_h{"\u2500", 0xC4}, line_v{"\u2502", 0xB3},
    corner{"\u250C", 0xDA}, cross{"\u253C", 0xC5}, light{"\u2591", 0xB0}, medium{"\u2592", 0xB1}, dark{"\u2593", 0xB2},
    full{"\u2588", 0xDB}, lower{"\u2584", 0xDC}, upper{"\u2580", 0xDF}, e_acute{"\u00E9", 0x82}, a_uml{"\u00E4", 0x84},
    o_uml{"\u00F6", 0x94}, a_ring{"\u00C5", 0x8F}, u_uml{"\u00FC", 0x81}, c_cedil{"\u00C7", 0x80},
    n_tilde{"\u00F1", 0xA4}, sharp_s{"\u00DF", 0xE1}, pi{"\u03C0", 0xE3}, sigma{"\u03A3", 0xE4}, omega{"\u03A9", 0xEA},
    half{"\u00BD", 0xAB}, quarter{"\u00BC", 0xAC}, plus_minus{"\u00B1", 0xF1}, degree{"\u00B0", 0xF8},
    pound{"\u00A3", 0x9C}, inf{"\u221E", 0xEC}, nbsp{"\u00A0", 0xFF};

// Repeats a whole string, because std::string(n, c) can repeat only a single byte. U+00E4 is two
// bytes in UTF-8, so 81 of them make 162 bytes but still 81 columns.
std::string repeated_text(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A text row as characters; plain ASCII stands for itself.
struct Row {
  std::vector<Char> chars;

  Row& text(const char* ascii) {
    // Takes one byte as one character, so only ASCII may be passed; anything else goes through
    // put() with its chart byte.
    for (const char* c = ascii; *c; ++c) chars.push_back({std::string(1, *c), static_cast<unsigned char>(*c)});
    return *this;
  }
  Row& put(const Char& c, int times = 1) {
    chars.insert(chars.end(), times, c);
    return *this;
  }
};

// Rows 1 to 29 of a board: a framed title, shades, letters, a full row of
// 80 and a last row of 65.
std::vector<Row> board() {
  // The vector index is the screen row. Row 0 stays empty because the parser refuses a file whose
  // first line holds text.
  std::vector<Row> rows(30);
  rows[1].text(" ").put(box_tl).put(box_h, 76).put(box_tr);
  rows[2].text(" ").put(box_v).text(" Caf").put(e_acute).text(" M").put(o_uml).text("rk").put(a_uml).put(a_ring);
  rows[2].text(" ").put(u_uml).put(c_cedil).put(n_tilde).put(sharp_s).text(" ").put(pi).put(sigma).put(omega);
  rows[2].text(" ").put(half).put(quarter).put(plus_minus).put(degree).put(pound).put(inf).put(nbsp).put(box_v);
  rows[3].text(" ").put(box_bl).put(box_h, 76).put(box_br);
  rows[5].text(" ").put(light, 10).put(medium, 10).put(dark, 10).put(full, 10).put(lower, 5).put(upper, 5);
  rows[6].text(" ").put(corner).put(line_h, 3).put(cross).put(line_v);
  // 80 characters: the console's wrap carries on to row 8 by itself.
  for (int i = 0; i < 8; ++i) rows[7].text("0123456789");
  // The dollar sign is left out on purpose: the parser refuses it anywhere in a board.
  rows[8].text("!\"#%&'()*+,-./:;<=>?@[\\]^_`{|}~");
  rows[28].put(full, 80);
  // 12 spaces, 3 + 47 + 3 characters: exactly the 65 that the last row may hold.
  rows[29].text("            >>>").put(medium, 47).text("<<<");
  return rows;
}

// The file's text: one line per row, row 0 empty.
std::string file_of(const std::vector<Row>& rows, const char* line_end = "\n") {
  // The last row gets a line end too, so the 30 rows give 30 line ends. That is still 30 lines to
  // the parser, which refuses a file only when a 31st begins.
  std::string text;
  for (const Row& row : rows) {
    for (const Char& c : row.chars) text += c.utf8;
    text += line_end;
  }
  return text;
}

// What each screen cell must hold: the chart's bytes, blanks after the text.
std::vector<std::vector<unsigned>> cells_of(const std::vector<Row>& rows) {
  // Every cell starts as a space, so the glyph check also covers the cells right of each text and
  // the empty rows. Rows must fit the screen, as the loop below indexes the cells directly.
  std::vector<std::vector<unsigned>> cells(screen::text_rows, std::vector<unsigned>(screen::text_columns, ' '));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].chars.size(); ++c) cells[r][c] = rows[r].chars[c].byte;
  return cells;
}

// Runs the program with `message` loaded to frame `frame` and hands over the
// machine; the stock text is loaded again afterwards.
template <typename Look>
void run_with(const Message& message, std::int64_t frame, Look look) {
  // The message is state that outlives a run, so it has to be loaded before run_headless and put
  // back after it; otherwise the next test would start with this board.
  pc::load_message(message);
  pc::run_headless(frame, frame, [&](std::int64_t, const pc::Machine& machine) { look(machine); });
  pc::load_message(message_file::stock());
}

TEST(MessageFile, ShowsEachCharacterInTheConsoleFont) {
  const std::vector<Row> rows = board();
  const std::vector<std::vector<unsigned>> cells = cells_of(rows);
  // These two check the test's own board: without a full row 7 the wrap into row 8 would not be
  // exercised, nor would the limit of row 29 without 65 characters.
  ASSERT_EQ(rows[7].chars.size(), 80u);
  ASSERT_EQ(rows[29].chars.size(), 65u);
  run_with(message_file::parse(file_of(rows), "board.txt"), 0, [&](const pc::Machine& machine) {
    std::vector<std::uint8_t> values(screen::pixels);
    machine.screen_values(values.data());
    int wrong = 0;
    for (int r = 0; r < screen::text_rows; ++r)
      for (int c = 0; c < screen::text_columns; ++c)
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 8; ++x) {
            // The top bit of a glyph row is its leftmost pixel: x = 0 tests 80h and x = 7 tests
            // 01h.
            const bool ink = pc::console_font[cells[r][c]][y] & (0x80 >> x);
            // Cells are 8 by 16 pixels. On a screen 640 wide, row 2, column 3, glyph pixel 1,5 is
            // at (2 * 16 + 5) * 640 + 3 * 8 + 1 = 23705. Only the low three bits of the value are
            // compared.
            const int value = values[(r * 16 + y) * screen::width + c * 8 + x] & 7;
            // The counter rises only on a mismatch, as && stops at the first false operand. The
            // first five are described one by one and the rest only counted, so a wrong font does
            // not print thousands of lines.
            if (value != (ink ? 7 : 0) && ++wrong <= 5)
              ADD_FAILURE() << "row " << r << " column " << c << " (byte " << cells[r][c] << "), glyph pixel " << x
                            << "," << y << " is " << value;
          }
    EXPECT_EQ(wrong, 0);
  });
}

TEST(MessageFile, RoundTripsThroughTheScreensText) {
  // The same text must come back from the parsed message and from the screen of the running
  // machine, and parsing it again must give an equal message. This holds because rows() and
  // screen_text() both give lines without their trailing blanks.
  const std::string file = file_of(board());
  const Message message = message_file::parse(file, "board.txt");
  std::string rows_text;
  for (const std::string& line : message_file::rows(message)) rows_text += line + "\n";
  EXPECT_EQ(rows_text, file);
  // Frame 300 rather than 0, so that the text is read after the program has been drawing for a
  // while.
  run_with(message, 300, [&](const pc::Machine& machine) { EXPECT_EQ(formats::screen_text(machine), file); });
  EXPECT_EQ(message_file::parse(rows_text, "again.txt"), message);
}

TEST(MessageFile, StockTextRoundTrips) {
  // Whatever ran before, the stock text is the program file's own.
  run_with(message_file::parse(file_of(board()), "board.txt"), 0, [](const pc::Machine&) {});
  const Message stock = message_file::stock();
  // This row too is 65 characters long, so the stock text fills the last row to its limit.
  EXPECT_EQ(message_file::rows(stock)[29], "            >>> Palvelemme: PC, Amiga, C-64, Atari ST ja MSX! <<<");
  std::string text;
  for (const std::string& line : message_file::rows(stock)) text += line + "\n";
  EXPECT_EQ(message_file::parse(text, "stock.txt"), stock);
  run_with(stock, 0, [&](const pc::Machine& machine) { EXPECT_EQ(formats::screen_text(machine), text); });
}

TEST(MessageFile, LineEndsAndByteOrderMarkDoNotCount) {
  const std::string lf = file_of(board());
  const Message expected = message_file::parse(lf, "lf.txt");
  const std::string crlf = file_of(board(), "\r\n");
  const std::string bom = "\xEF\xBB\xBF";
  // The fourth variant drops only the final line feed, so row 29 ends with the file. The byte
  // order mark is accepted just at the start: inside a line it is refused, as the
  // byte_order_mark_inside case below shows.
  for (const std::string& variant : {crlf, bom + lf, bom + crlf, lf.substr(0, lf.size() - 1)})
    EXPECT_EQ(message_file::parse(variant, "variant.txt"), expected) << variant.substr(0, 8);
}

// The same board written by an old board's editor: each character its code
// page 437 byte, as the chart above gives it.
std::string cp437_file_of(const std::vector<Row>& rows, const std::string& line_end = "\n") {
  // The first line end stands for the empty row 0, which is why the loop starts at row 1.
  std::string file = line_end;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    for (const Char& c : rows[r].chars) file += static_cast<char>(c.byte);
    file += line_end;
  }
  return file;
}

// A SAUCE record as an editor appends it: the end-of-file mark, then 128
// bytes that start with "SAUCE00" and hold bytes of every kind.
std::string sauce_record() {
  // The mark and the two texts make 23 bytes, and the loop fills up to 129. Each fill byte is its
  // position times 37, cut to 8 bits: at 23, 851 becomes 53h. As 37 is odd, the 106 fill bytes all
  // differ.
  std::string record =
      "\x1A"
      "SAUCE00"
      "Punainen Kaista";
  while (record.size() < 1 + 128) record += static_cast<char>(record.size() * 37);
  return record;
}

TEST(MessageFile, ReadsCodePage437ByteForByte) {
  const Message expected = message_file::parse(file_of(board()), "utf8.txt");
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string lf = cp437_file_of(board()), crlf = cp437_file_of(board(), "\r\n");
  // In the last case the mark stands before the comment block, so substr(1) drops the record's
  // own. The literal is split after \x1A because the C of COMNT is a hex digit and would be read
  // as part of the escape.
  const Case cases[] = {
      {"LF", lf},
      {"CR LF", crlf},
      {"an end-of-file mark", lf + "\x1A"},
      {"a SAUCE record", crlf + sauce_record()},
      {"a SAUCE record with its comment block", lf +
                                                    "\x1A"
                                                    "COMNT" +
                                                    std::string(64, '\xB0') + sauce_record().substr(1)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(message_file::parse(c.bytes, "old.ans", message_file::Encoding::cp437), expected) << c.what;
}

TEST(MessageFile, CodePage437StopsAtTheEndOfFileMark) {
  // A dollar sign, a control byte and a row of 200 follow the mark. The first would be enough for
  // a refusal if it were read, so a successful parse shows that nothing after the mark is looked
  // at.
  const Message message =
      message_file::parse("\n Hei\x1A$\x07\xFF\n\n" + std::string(200, 'x'), "old.txt", message_file::Encoding::cp437);
  EXPECT_EQ(message_file::rows(message)[1], " Hei");
  EXPECT_EQ(message_file::rows(message)[2], "");
}

TEST(MessageFile, CodePage437IsRefusedWithTheSameWords) {
  // Each bad file's code page 437 twin is refused at the same place, for the
  // same reason: a control byte is the control character it is.
  struct Case {
    std::string cp437, utf8;
  };
  // Both members of a pair spell the same characters. Byte 84h is U+00E4, so 81 bytes on one side
  // match 162 on the other, and both must be refused at column 81: columns count characters, not
  // bytes.
  const Case cases[] = {
      {"\n Price 5$ a month\n", "\n Price 5$ a month\n"},
      {"\n a\tb\n", "\n a\tb\n"},
      {"\n \x1B[31mred\n", "\n \x1B[31mred\n"},
      {"\n a\x7F\n", "\n a\x7F\n"},
      {"\n a\rb\n", "\n a\rb\n"},
      {"Toverit!\n", "Toverit!\n"},
      {"\n" + std::string(81, '\x84'), "\n" + repeated_text("\u00E4", 81)},
      {std::string(29, '\n') + std::string(66, '\xDB'), std::string(29, '\n') + repeated_text("\u2588", 66)},
      {std::string(31, '\n'), std::string(31, '\n')},
  };
  // A successful parse gives a text of its own. Without the check against it below, two files that
  // were both accepted would compare equal and pass. Both parses get the same file name, since a
  // refusal starts with it.
  const auto refusal = [](const std::string& bytes, message_file::Encoding encoding) -> std::string {
    try {
      message_file::parse(bytes, "board.txt", encoding);
    } catch (const message_file::Refused& refused) {
      return refused.what();
    }
    return "(read)";
  };
  for (const Case& c : cases) {
    const std::string what = refusal(c.cp437, message_file::Encoding::cp437);
    EXPECT_NE(what, "(read)") << c.utf8;
    EXPECT_EQ(what, refusal(c.utf8, message_file::Encoding::utf8));
  }
}

TEST(MessageFile, TellsUtf8FromCodePage437) {
  using message_file::Encoding;
  EXPECT_EQ(message_file::likely_encoding(file_of(board())), Encoding::utf8);
  EXPECT_EQ(message_file::likely_encoding(""), Encoding::utf8);
  // Pure ASCII is the same in both encodings, and it counts as UTF-8, as the empty file does.
  EXPECT_EQ(message_file::likely_encoding("\n plain ASCII\n"), Encoding::utf8);
  EXPECT_EQ(message_file::likely_encoding(cp437_file_of(board())), Encoding::cp437);
  // F6h never occurs in valid UTF-8, so these bytes can only be the older encoding.
  EXPECT_EQ(message_file::likely_encoding("\n Ty\xF6t\xE4\n"), Encoding::cp437);
}

TEST(MessageFile, LaysOutShortLinesAndFewerRows) {
  struct Case {
    std::string file;
    std::string row_1, row_29;  // as the layout holds them, spaces filled in
  };
  const std::string blank(80, ' ');
  // Spaces alone leave the first line empty, and trailing spaces do not count towards a row's
  // limit: 80 characters and 6 spaces are accepted, as are 65 and 3 in the last row.
  const Case cases[] = {
      {"", blank, std::string(65, ' ')},
      {"\n", blank, std::string(65, ' ')},
      {"   \n Hei", " Hei" + std::string(76, ' '), std::string(65, ' ')},
      {"\n" + std::string(80, 'x') + "      \n", std::string(80, 'x'), std::string(65, ' ')},
      {std::string(29, '\n') + std::string(65, 'y') + "   ", blank, std::string(65, 'y')},
  };
  for (const Case& c : cases) {
    const Message message = message_file::parse(c.file, "short.txt");
    // Built from pointer and size, as the message ends with a dollar sign and not with a null.
    const std::string text(message.data(), message.size());
    EXPECT_EQ(text.substr(0, 2), "\r\n");
    EXPECT_EQ(text.substr(2, 80), c.row_1) << c.file;
    // Rows 1 to 28 take 80 bytes each after the opening CR LF, without line ends between them. Row
    // 28 is therefore at 2 + 27 * 80 = 2162 and row 29 at 2242.
    EXPECT_EQ(text.substr(2 + 27 * 80, 80), blank) << c.file;
    // Without a length, substr runs to the end, so this also proves that the dollar sign is the
    // last byte. It ends the string for the DOS display call, which is why a board may not contain
    // one.
    EXPECT_EQ(text.substr(2 + 28 * 80), c.row_29 + "$") << c.file;
  }
}

}  // namespace

namespace {

// A bad file, where the refusal points and a word of what it says.
struct Bad {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
  // Both count from 1. The column counts characters: in " Price 5$" the dollar sign is the 9th.
  int line, column;
  const char* says;
};

const std::string last_line = std::string(29, '\n');

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// The nul case passes its length, 6, because a string built from the bare literal would stop at
// the zero byte. For a row that is too long, the column is that of the first character over the
// limit, and for a broken UTF-8 sequence that of its first byte.
const Bad bad_files[] = {
    {"dollar", "\n Price 5$ a month\n", 2, 9, "\"$\""},
    {"dollar_in_last_row", last_line + "   $", 30, 4, "\"$\""},
    {"euro", "\n 5 \u20AC\n", 2, 4, "U+20AC is not in code page 437"},
    {"tab", "\n a\tb\n", 2, 3, "U+0009 (tab)"},
    {"escape", "\n \x1B[31mred\n", 2, 2, "U+001B (escape"},
    {"nul", std::string("\n a\0b\n", 6), 2, 3, "U+0000"},
    {"lone_carriage_return", "\n a\rb\n", 2, 3, "U+000D"},
    {"ctrl_z", "\n a\x1A", 2, 3, "U+001A"},
    {"del", "\n a\x7F\n", 2, 3, "U+007F (DEL)"},
    {"del_glyph", "\n \u2302\n", 2, 2, "U+2302 is code page 437's 7Fh"},
    {"c1_control", "\n \u0085\n", 2, 2, "U+0085"},
    {"smiley_below_20h", "\n \u263A\n", 2, 2, "U+263A is code page 437's 01h"},
    {"byte_order_mark_inside", "\n \uFEFF\n", 2, 2, "U+FEFF"},
    {"latin_1_not_utf_8", "\n Ty\xF6t\xE4\n", 2, 4, "invalid UTF-8 (byte F6h)"},
    {"cut_short", "\n ab\xE2\x94", 2, 4, "invalid UTF-8"},
    {"overlong", "\n \xC0\xAF\n", 2, 2, "invalid UTF-8"},
    {"surrogate", "\n \xED\xA0\x80\n", 2, 2, "invalid UTF-8"},
    {"continuation_alone", "\n \x80\n", 2, 2, "invalid UTF-8"},
    {"first_line", "Toverit!\n", 1, 1, "the first line must be empty"},
    {"first_line_indented", "   x\n", 1, 4, "the first line must be empty"},
    {"row_of_81", "\n" + std::string(81, 'x') + "\n", 2, 81, "at most 80"},
    {"row_of_81_accented", "\n" + repeated("\u00E4", 81), 2, 81, "at most 80"},
    {"last_row_of_66", last_line + std::string(66, 'x'), 30, 66, "at most 65"},
    {"thirty_one_lines", last_line + "\n\n", 31, 1, "more than 30 lines"},
    {"thirty_one_lines_of_text", last_line + "x\nx", 31, 1, "more than 30 lines"},
};

// The refusal of the file at `path`, as both programs must print it.
std::string refusal_of(const std::string& path) {
  try {
    // Given only a path, read() takes the file as UTF-8: the latin_1_not_utf_8 case must fail
    // here, although likely_encoding() finds the same bytes to be code page 437.
    message_file::read(path);
  } catch (const message_file::Refused& refused) {
    return refused.what();
  }
  // An accepted file gives an empty text, which fails the callers' checks for the path at the
  // start.
  return "";
}

// Both programs refuse the file at `path` with `refusal` alone, exit status
// 1, before anything else: advert-export leaves its output as it was, or
// absent, and advert needs no display to say so.
void expect_programs_refuse(const std::string& path, const std::string& refusal, const ScratchFolder& scratch) {
  const std::string kept = scratch.path + "/kept.txt", absent = scratch.path + "/absent.png";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // program runs.
  std::ofstream(kept) << "an earlier export\n";
  // Listed once kept.txt exists. The comparison after the runs then catches a new output as well
  // as any temporary file left behind.
  const std::vector<std::string> names_before = files::names_in(scratch.path);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--message", path, "-o", kept},
        {"--message", path, "--frame", "0", "-o", absent},
        {"--frames", "0-3", "--message=" + path, "-o", scratch.path + "/absent.gif"}}) {
    const command_run::Outcome outcome = export_run::run_export(args, scratch.path);
    EXPECT_EQ(outcome.status, 1) << args[args.size() - 1];
    EXPECT_EQ(outcome.err, refusal + "\n");
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(command_run::slurp(kept), "an earlier export\n");
  EXPECT_EQ(files::names_in(scratch.path), names_before);
  // With both display variables removed, a program that opened its window first would fail with
  // some other message than the refusal.
  const command_run::Outcome window =
      command_run::run({ADVERT_PATH, "--message", path}, scratch.path, "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(window.status, 1);
  EXPECT_EQ(window.err, refusal + "\n");
}

class BadFile : public testing::TestWithParam<Bad> {};

TEST_P(BadFile, IsRefusedAtItsLineAndColumn) {
  const Bad& bad = GetParam();
  ScratchFolder scratch("bad-board");
  const std::string path = scratch.path + "/board.txt";
  // Binary mode keeps the bytes as given; text mode may rewrite line feeds on some systems.
  std::ofstream(path, std::ios::binary) << bad.bytes;
  const std::string what = refusal_of(path);
  const std::string place = path + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": ";
  // Stops the test here on a mismatch, before the slower program runs. If the text is shorter than
  // the place, substr gives what there is and the comparison fails.
  ASSERT_EQ(what.substr(0, place.size()), place) << what;
  EXPECT_NE(what.find(bad.says), std::string::npos) << what;
  EXPECT_LE(std::count(what.begin(), what.end(), '\n'), 2) << what;
  expect_programs_refuse(path, what, scratch);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFile, testing::ValuesIn(bad_files),
                         [](const testing::TestParamInfo<Bad>& test) { return std::string(test.param.name); });

}  // namespace

namespace {

TEST(MessageFile, FileThatCannotBeReadIsRefusedByName) {
  ScratchFolder scratch("message-file");
  const std::string missing = scratch.path + "/missing.txt", folder = scratch.path + "/folder";
  std::filesystem::create_directory(folder);
  for (const auto& [path, says] : {std::pair{missing, "No such file or directory"}, {folder, "Is a directory"}}) {
    const std::string what = refusal_of(path);
    // A result of 0 means that the text begins this way. The path is followed by no line or
    // column, as there is no content to point into.
    EXPECT_EQ(what.find(path + ": cannot be read: " + says), 0u) << what;
    expect_programs_refuse(path, what, scratch);
  }
}

}  // namespace
