// SPDX-License-Identifier: MIT
// The advertisement text. Each screen row is written below as plain UTF-8, as
// it stands from column 0 and without trailing spaces; the compiler turns the
// rows into code page 437, fills them up with spaces and checks the layout,
// so that an edit which would cut the text short or scroll the screen fails
// the build.
#include "dressing/message.h"

#include "platform/program_data.h"
#include "platform/screen.h"

namespace advert {

namespace {

constexpr int last_row = message_last_row;

// One line per screen row, 0 to 29. Row 0 must stay empty: the message opens
// with CR LF there. Rows 1-28 start with a space in column 0; row 29 is
// framed by ">>>" and "<<<" in columns 12 to 64.
constexpr const char8_t* source_rows[] = {
    u8"",
    u8" Toverit, modeemikansa! Liian kauan on työtätekevä käyttäjä valvonut yöt hitaan",
    u8" linjan ääressä, tuijottanut siirtoprosentin matelua ja maksanut laskunsa",
    u8" nöyrästi telelaitoksen pohjattomaan kassaan. Samaan aikaan etuoikeutettu",
    u8" vähemmistö imuroi uusimmat ohjelmat, pelit ja demot nopeilla modeemeillaan,",
    u8" ennen kuin tavallinen käyttäjä on ehtinyt edes kirjautua sisään. Kansan nälkä",
    u8" uusiin ohjelmiin on suuri, mutta sen kaista on kapea. Tämä vääryys on",
    u8" lopetettava, ei huomenna vaan jo tänä yönä!",
    u8"",
    u8" Sysop-toveri julisti modeemiväen puoluekokouksessa: 'Toverit! Kansan taistelu",
    u8" 2400 baudia vastaan on astunut ratkaisevaan vaiheeseen. Historia ei odota",
    u8" niitä, jotka odottavat latausta. Hyväksymme tänään latausten",
    u8" viisivuotissuunnitelman: jokaiselle käyttäjälle nopea modeemi, jokaiselle yölle",
    u8" katkeamaton ZModem-siirto ja jokaiselle levykkeelle uusi ohjelma.",
    u8" Tiedostoalueiden tuotanto kolminkertaistetaan, ja latausnormit ylitetään jo",
    u8" ensimmäisenä vuonna. Linjan kohina on luokkavihollisen ääni, ja me vaiennamme",
    u8" sen virheenkorjauksella. Eteenpäin, kohti nopeampia siirtoja!'",
    u8"",
    u8" Siksi kutsumme kaikki kotimikrojen käyttäjät yhteiseen rintamaan. Lähettäkää",
    u8" omat ohjelmanne ja demonne yhteiseen tiedostopankkiin, kirjoittakaa viestejä ja",
    u8" auttakaa aloittelevia tovereita alkuun. Pitkät siirrot eivät lannista meitä,",
    u8" sillä jokainen siirretty kilotavu tuo kaikkien yhteisen, nopean huomisen",
    u8" lähemmäksi. Modeemit kuumina, toverit: voitto on meidän!",
    u8"",
    u8" Liity taisteluun heti: soita Punainen Kaista BBS:ään, kansan omaan purkkiin!",
    u8" Solmu 1  (90) 123 4567  14400 V.32bis/V.42bis      ZModem, YModem, XModem",
    u8" Solmu 2  (90) 123 4568  16800 HST/V.32bis/V.42bis  ZModem, YModem-G, Kermit",
    u8" Molemmat solmut kuuluvat ToveriNet-viestiverkkoon: 77:1917/1 ja 77:1917/2",
    u8"",
    u8"            >>> Palvelemme: PC, Amiga, C-64, Atari ST ja MSX! <<<",
};

static_assert(sizeof source_rows / sizeof source_rows[0] == screen::text_rows,
              "one source line per screen row, 0 to 29");

// A screen row in code page 437, filled up with spaces.
struct Row {
  char cells[screen::text_columns];
  int length;      // characters in the source line
  bool printable;  // nothing but printable ASCII, ä and ö
};

constexpr Row encode(const char8_t* text) {
  Row row{};
  for (char& cell : row.cells) cell = ' ';
  row.printable = true;
  for (int i = 0; text[i] != 0; ++row.length) {
    const unsigned lead = text[i];
    const unsigned next = text[i + 1];
    char cell = '?';
    if (lead >= 0x20 && lead < 0x7f) {
      cell = static_cast<char>(lead);
      i += 1;
    } else if (lead == 0xc3 && next == 0xa4) {  // ä
      cell = static_cast<char>(0x84);
      i += 2;
    } else if (lead == 0xc3 && next == 0xb6) {  // ö
      cell = static_cast<char>(0x94);
      i += 2;
    } else {
      row.printable = false;
      i += 1;
    }
    if (row.length < screen::text_columns) row.cells[row.length] = cell;
  }
  return row;
}

struct Screen {
  Row rows[screen::text_rows];
};

constexpr Screen encode_screen() {
  Screen screen{};
  for (int r = 0; r < screen::text_rows; ++r) screen.rows[r] = encode(source_rows[r]);
  return screen;
}

constexpr Screen screen = encode_screen();

template <typename Test>
constexpr bool every_row(int first, int last, Test test) {
  for (int r = first; r <= last; ++r)
    if (!test(screen.rows[r])) return false;
  return true;
}

constexpr bool is_blank(const Row& row) {
  for (char cell : row.cells)
    if (cell != ' ') return false;
  return true;
}

constexpr bool holds(const Row& row, char wanted) {
  for (char cell : row.cells)
    if (cell == wanted) return true;
  return false;
}

constexpr bool stands_at(const Row& row, int column, const char* text) {
  for (int i = 0; text[i] != 0; ++i)
    if (row.cells[column + i] != text[i]) return false;
  return true;
}

// Rows of the first and the last single quote, and how many there are.
struct Quotes {
  int first_row = -1;
  int last_row = -1;
  int count = 0;
};

constexpr Quotes find_quotes() {
  Quotes quotes;
  for (int r = 0; r < screen::text_rows; ++r)
    for (char cell : screen.rows[r].cells)
      if (cell == '\'') {
        if (quotes.count++ == 0) quotes.first_row = r;
        quotes.last_row = r;
      }
  return quotes;
}

constexpr Quotes quotes = find_quotes();

static_assert(screen.rows[0].length == 0, "row 0 stays empty: the message opens with CR LF");
static_assert(every_row(0, last_row, [](const Row& row) { return row.printable; }),
              "a row holds something other than printable ASCII, ä and ö");
static_assert(every_row(1, last_row - 1, [](const Row& row) { return row.length <= screen::text_columns; }),
              "a row is longer than 80 characters and would push the rest down");
static_assert(every_row(1, last_row - 1, [](const Row& row) { return row.cells[0] == ' '; }),
              "rows 1-28 keep column 0 free");
static_assert(screen.rows[last_row].length == message_last_length, "the last row must end exactly at column 64");
static_assert(every_row(last_row, last_row,
                        [](const Row& row) {
                          for (int c = 0; c < message_last_column; ++c)
                            if (row.cells[c] != ' ') return false;
                          return stands_at(row, message_last_column, ">>>") &&
                                 stands_at(row, message_last_length - 3, "<<<");
                        }),
              "the last row stands in columns 12-64, framed by >>> and <<<");
static_assert(every_row(0, last_row, [](const Row& row) { return !holds(row, '$'); }),
              "a $ in the text would end the message there");
static_assert(is_blank(screen.rows[8]) && is_blank(screen.rows[17]) && is_blank(screen.rows[23]) &&
                  is_blank(screen.rows[28]),
              "rows 8, 17, 23 and 28 separate the parts and stay blank");
static_assert(every_row(1, 7, [](const Row& row) { return !is_blank(row); }) &&
                  every_row(9, 16, [](const Row& row) { return !is_blank(row); }) &&
                  every_row(18, 22, [](const Row& row) { return !is_blank(row); }) &&
                  every_row(24, 27, [](const Row& row) { return !is_blank(row); }),
              "a row of text has gone missing or moved");
static_assert(quotes.count == 2 && quotes.first_row == 9 && quotes.last_row == 16,
              "the speech opens its quote in row 9 and closes it in row 16");

struct Bytes {
  char bytes[message_length + 1];
};

// CR LF, rows 1-28 in full, row 29 up to column 64, then "$".
constexpr Bytes assemble() {
  Bytes out{};
  for (int i = 0; i < message_text_start; ++i) out.bytes[i] = message_opening[i];
  for (int r = 1; r <= last_row; ++r)
    for (int c = 0; c < message_row_width(r); ++c) out.bytes[message_row_start(r) + c] = screen.rows[r].cells[c];
  out.bytes[message_length] = '$';
  return out;
}

constexpr Bytes built = assemble();

}  // namespace

// A char array cannot be initialised from another array, so the elements are
// listed one by one: BYTES4(i) names the four from i, BYTES16 sixteen, ...
#define BYTES4(i) built.bytes[(i)], built.bytes[(i) + 1], built.bytes[(i) + 2], built.bytes[(i) + 3]
#define BYTES16(i) BYTES4(i), BYTES4((i) + 4), BYTES4((i) + 8), BYTES4((i) + 12)
#define BYTES64(i) BYTES16(i), BYTES16((i) + 16), BYTES16((i) + 32), BYTES16((i) + 48)
#define BYTES256(i) BYTES64(i), BYTES64((i) + 64), BYTES64((i) + 128), BYTES64((i) + 192)
#define BYTES1024(i) BYTES256(i), BYTES256((i) + 256), BYTES256((i) + 512), BYTES256((i) + 768)

static_assert(message_length + 1 == 1024 + 1024 + 256 + 4, "the list below covers every byte");
// Printed byte by byte, so it needs no alignment and leaves no padding in the
// .COM. Data that a load sets: a host may load another text in its place, as
// patching the program file would (pc::load_message); the program itself
// only reads it.
ADVERT_PROGRAM_DATA alignas(1) char message[message_length + 1] = {BYTES1024(0), BYTES1024(1024), BYTES256(2048),
                                                                   BYTES4(2304)};

#undef BYTES4
#undef BYTES16
#undef BYTES64
#undef BYTES256
#undef BYTES1024

namespace {

// The finished bytes as the display-string call takes them.
constexpr bool bytes_in_order() {
  const char* message = built.bytes;
  if (message[0] != '\r' || message[1] != '\n' || message[message_length] != '$') return false;
  for (int i = 2; i < message_length; ++i) {
    const unsigned byte = static_cast<unsigned char>(message[i]);
    const bool printable = byte >= 0x20 && byte < 0x7f && byte != '$';
    if (!printable && byte != 0x84 && byte != 0x94) return false;
  }
  return true;
}

static_assert(message_length == 2307);
static_assert(bytes_in_order(), "CR LF, then printable text without $, then the $ terminator");

}  // namespace

}  // namespace advert
