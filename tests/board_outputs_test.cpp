// SPDX-License-Identifier: MIT
// The whole-program outputs of advert-export with a board's text, below its
// command line: the web page's places and language tag, the page it starts
// from, the DOS program's patch and the build step that finds the message's
// place in ADVERT.COM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dressing/message.h"
#include "frontends/atomic_file/atomic_file.h"
#include "frontends/cli/command_line.h"
#include "frontends/formats/dos_program.h"
#include "frontends/formats/web_page.h"
#include "frontends/message_file/message_file.h"
#include "frontends/process/error.h"
#include "tests/support/command_run.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using message_file::Message;

Message board_message() { return message_file::read(ADVERT_BOARD_TEXT); }

std::string read_text(const fs::path& path) { return command_run::slurp(path); }

// Makes the parent folders first, since an ofstream creates a file but no folder. Binary mode
// keeps each "\n" one byte, and the temporary stream closes at the end of its statement, so the
// text is on disk before a program under test is started to read it.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// ---- the language tag ----

struct TagCase {
  const char* tag;
  bool well_formed;
};

// The cases follow the shape of BCP 47 tags. "en-a" and "x-" fail because a single-letter subtag
// needs another after it, while "en-a-bbb-x-ccc" gives both of its own one. "abcdefghi" has nine
// letters where a subtag may have eight, and the limit holds after "x" too. The quote, the space
// and "<script>" matter because the tag is written into an HTML attribute.
TEST(LanguageTag, IsCheckedAsALanguageTag) {
  const TagCase cases[] = {{"fi", true},
                           {"FI", true},
                           {"en-GB", true},
                           {"sv-FI", true},
                           {"zh-Hant-TW", true},
                           {"es-419", true},
                           {"de-CH-1996", true},
                           {"sl-rozaj-biske", true},
                           {"zh-min-nan", true},
                           {"x-board", true},
                           {"en-a-bbb-x-ccc", true},
                           {"i-klingon", true},
                           {"sgn-BE-FR", true},
                           {"tlh", true},
                           {"", false},
                           {"en_GB", false},
                           {"en-", false},
                           {"-en", false},
                           {"e", false},
                           {"123", false},
                           {"en--GB", false},
                           {"abcdefghi", false},
                           {"en-a", false},
                           {"a-bcd", false},
                           {"x-", false},
                           {"fi\"", false},
                           {"fi lang", false},
                           {"<script>", false},
                           {"en-GB-abcdefghi", false},
                           {"en-x-abcdefghi", false}};
  for (const TagCase& c : cases) EXPECT_EQ(formats::web_page::is_language_tag(c.tag), c.well_formed) << c.tag;
}

// A tag that is given wins over the text, even for the stock text. Without one, only the stock
// text has a known language; the empty result for another text is what HTML's lang attribute uses
// for "unknown".
TEST(LanguageTag, IsFinnishForTheStockTextUnknownForAnotherUnlessGiven) {
  using formats::web_page::language_of;
  EXPECT_EQ(language_of(message_file::stock(), std::nullopt), "fi");
  EXPECT_EQ(language_of(board_message(), std::nullopt), "");
  EXPECT_EQ(language_of(board_message(), "sv-FI"), "sv-FI");
  EXPECT_EQ(language_of(message_file::stock(), "en"), "en");
}

// ---- the web page's places ----

// A page with the places where the web build's page has them, the choice of
// its texts after them, and a script with a "<" of its own.
const std::string small_page =
    "<!doctype html>\n<html lang=\"en\">\n<body>\n<canvas id=\"screen\"></canvas>\n"
    "<div id=\"message\" class=\"hidden-text\" lang=\"fi\">Stock &amp; text</div>\n"
    "<script id=\"message-bytes\" type=\"application/octet-stream\"></script>\n"
    "<div id=\"texts\" data-lang=\"fi\" hidden><div lang=\"fi\">Hei</div><div lang=\"en\">Hello</div></div>\n"
    "<script>if (1 < 2) start();</script>\n</body>\n</html>\n";

// Ends just after the opening quote, so between() with it returns the attribute's value and the
// rest of the tag, such as fi" hidden>.
const std::string texts_choice = R"(<div id="texts" data-lang=")";

// Decodes six bits a digit and hands out a byte whenever eight are waiting. For "SGk=", S and G
// are 18 and 6, making value 1158 with 12 bits; 1158 >> 4 is 72, "H", and 4 bits stay. Then k, 36,
// makes 10 bits, whose upper eight are 105, "i". The 2 bits left at "=" are padding and are
// dropped. Before the padding, the text must hold nothing but these digits.
std::string from_base64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    value = value << 6 | static_cast<unsigned>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // Bits of earlier digits are never cleared from value, so the mask has to cut them off.
      // Their overflow at the top is harmless, as unsigned shifts just lose them.
      out += static_cast<char>(value >> bits & 0xFF);
    }
  }
  return out;
}

// What lies between `before` and the next "<".
std::string between(const std::string& page, const std::string& before) {
  const std::size_t at = page.find(before);
  if (at == std::string::npos) return "(missing)";
  const std::size_t begin = at + before.size();
  // With no "<" left, the count becomes huge and substr stops at the end of the page.
  return page.substr(begin, page.find('<', begin) - begin);
}

// The board's text as its file has it: the lines without trailing spaces,
// from the first that holds text to the last, and "<", ">" and "&" as HTML
// writes them in text.
std::string expected_reader_text() {
  // Reads the file directly, not through message_file, so that the expected text does not depend
  // on the reader that board_message() uses.
  std::vector<std::string> lines;
  std::ifstream in(ADVERT_BOARD_TEXT);
  // For a line of spaces alone, or an empty one, find_last_not_of gives npos, and npos + 1 wraps
  // to 0: the line becomes empty, which is what the trimming of blank lines at both ends looks
  // for.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) {
    // The newline goes between lines, so the text ends without one. Blank lines inside the text
    // are kept.
    if (i > first) text += '\n';
    for (char c : lines[i]) text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  }
  return text;
}

TEST(WebPage, CarriesTheMessagesBytesAndItsTextAsTextInTheirPlaces) {
  const Message message = board_message();
  const std::string page = formats::web_page::filled(small_page, message, "");
  // The place must be found with its original attributes, and its base64 must decode to the
  // message byte for byte.
  EXPECT_EQ(from_base64(between(page, R"(<script id="message-bytes" type="application/octet-stream">)")),
            std::string(message.begin(), message.end()));
  const std::string text = between(page, R"(<div id="message" class="hidden-text" lang="">)");
  EXPECT_EQ(text, expected_reader_text());
  // Spelled out here as well, so that the escaping of markup in the board's text is checked
  // without the help of expected_reader_text().
  EXPECT_NE(text.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp;"), std::string::npos) << text;

  // Everything else stays as it was.
  std::string rest = page;
  // Undoes each replacement in a copy of the page, so that the final comparison with small_page
  // catches a change anywhere else. The search strings are cut from the untouched page.
  rest.replace(rest.find(text), text.size(), "Stock &amp; text");
  const std::string bytes = between(page, R"(type="application/octet-stream">)");
  rest.replace(rest.find(bytes), bytes.size(), "");
  // The empty tag is unique at this point: the html element has "en", and so has the data-lang
  // attribute, which is put back last.
  rest.replace(rest.find("lang=\"\""), 7, "lang=\"fi\"");
  // Must hold before going on, since the next step overwrites two characters at this place without
  // looking at them.
  ASSERT_EQ(between(rest, texts_choice), "en\" hidden>");
  rest.replace(rest.find(texts_choice) + texts_choice.size(), 2, "fi");
  EXPECT_EQ(rest, small_page);
}

struct TextsCase {
  const char* language;
  const char* texts;
};

// What counts is the whole primary subtag, in either case of letters: "fi-FI" and "Fi-x-board" are
// Finnish, but "fil" and "fit" merely begin with the same letters, and in "x-fi" the "fi" is
// private use. The unknown language "" gets English. Each case is checked both in the function's
// result and in the filled page.
TEST(WebPage, SpeaksFinnishForAFinnishTextAndEnglishForAnyOther) {
  const TextsCase cases[] = {{"fi", "fi"},  {"FI", "fi"},  {"fi-FI", "fi"}, {"Fi-x-board", "fi"},
                             {"", "en"},    {"en", "en"},  {"en-GB", "en"}, {"sv-FI", "en"},
                             {"fil", "en"}, {"fit", "en"}, {"x-fi", "en"},  {"f", "en"}};
  for (const TextsCase& c : cases) {
    EXPECT_EQ(formats::web_page::texts_language(c.language), c.texts) << c.language;
    const std::string page = formats::web_page::filled(small_page, board_message(), c.language);
    EXPECT_EQ(between(page, texts_choice), std::string(c.texts) + "\" hidden>") << c.language;
  }
}

TEST(WebPage, GivesTheStockTextItsLanguage) {
  const std::string page = formats::web_page::filled(small_page, message_file::stock(), "fi");
  const std::string text = between(page, R"(<div id="message" class="hidden-text" lang="fi">)");
  // The first 24 characters include the space at the start: only trailing spaces are trimmed, so
  // the text's indentation reaches the page.
  EXPECT_EQ(text.substr(0, 24), " Toverit, modeemikansa! ") << text;
  EXPECT_NE(text.find("&gt;&gt;&gt; Palvelemme"), std::string::npos) << text;
  EXPECT_EQ(text.find('<'), std::string::npos);
}

// Each of the three places is tried missing and doubled, as filling in a page with two would leave
// the choice between them open. The last three pages have the places damaged instead.
TEST(WebPage, RefusesAPageWithoutEachPlaceOnce) {
  const std::string bytes = R"(<script id="message-bytes" type="application/octet-stream"></script>)";
  const std::string text = R"(<div id="message" class="hidden-text" lang="fi">Stock &amp; text</div>)";
  auto without = [&](const std::string& part) {
    std::string page = small_page;
    return page.replace(page.find(part), part.size(), "");
  };
  auto twice = [&](const std::string& part) {
    std::string page = small_page;
    // Inserts the copy in front of the first one, so both are complete.
    return page.insert(page.find(part), part);
  };
  std::string no_lang = small_page;
  // The leading space counts among the 10 characters and keeps the search from matching inside
  // data-lang. The first match is the message's own tag.
  no_lang.replace(no_lang.find(" lang=\"fi\""), 10, "");
  // Ends the page inside the message's element, so its start is there but its closing tag is not.
  const std::string unterminated = small_page.substr(0, small_page.find("Stock"));
  const std::string texts = R"(<div id="texts" data-lang="fi" hidden>)";
  std::string texts_unterminated = small_page;
  // Cuts right after the opening quote of data-lang: the value has neither an end nor a closing
  // quote.
  texts_unterminated.erase(texts_unterminated.find(texts) + texts_choice.size());
  for (const std::string& page : {without(bytes), without(text), without(texts), twice(bytes), twice(text),
                                  twice(texts), no_lang, unterminated, texts_unterminated}) {
    EXPECT_THROW(formats::web_page::filled(page, message_file::stock(), "fi"), formats::web_page::NotAPage) << page;
  }
}

TEST(WebPage, IsWrittenWithinItsSizeLimitOrNotAtAll) {
  ScratchFolder scratch("web_page");
  const fs::path source = fs::path(scratch.path) / "source.html";
  const fs::path out = fs::path(scratch.path) / "out.html";
  write_text(source, small_page);
  formats::web_page::write(out.string(), source.string(), board_message(), "en");
  EXPECT_EQ(read_text(out), formats::web_page::filled(small_page, board_message(), "en"));

  // Within the limit before the text, over it after.
  std::string big = small_page;
  // Pads the page to 100 bytes under the limit, 65436 of 65536. The source alone is therefore
  // acceptable, and only the message's base64 and text take the result over.
  big.insert(big.find("<body>"), std::string(formats::web_page::size_limit - small_page.size() - 100, ' '));
  write_text(source, big);
  // Removes the first result, so that the folder listing at the end shows whether the refused
  // write left an output or a temporary file behind.
  fs::remove(out);
  try {
    formats::web_page::write(out.string(), source.string(), board_message(), "en");
    // Reached only when write() returns without throwing; without it, a missing refusal would pass
    // unnoticed.
    ADD_FAILURE() << "a page over its limit was written";
  } catch (const atomic_file::WriteError& error) {
    EXPECT_NE(std::string(error.what()).find("over its limit of 65536"), std::string::npos) << error.what();
  }
  EXPECT_EQ(files::names_in(scratch.path), std::vector<std::string>{"source.html"});
}

// ---- the page advert-export starts from ----

class PageSource : public ::testing::Test {
 protected:
  // advert-export copied into PREFIX/bin, as an installation has it.
  void SetUp() override {
    // The test runs a copy because the program looks for its page relative to its own place:
    // PREFIX/bin/advert-export reads PREFIX/share/advert/advert.html. Each test thus decides which
    // page is installed, whatever the machine has.
    fs::create_directories(prefix / "bin");
    fs::copy_file(ADVERT_EXPORT_PATH, program);
  }
  command_run::Outcome run(const std::vector<std::string>& args) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    return command_run::run(words, scratch.path);
  }
  // Has to stay the first member: members are initialised in the order of declaration, and the
  // three paths below are built from scratch.path.
  ScratchFolder scratch{"page_source"};
  fs::path prefix = fs::path(scratch.path) / "prefix";
  fs::path program = prefix / "bin" / "advert-export";
  fs::path out = fs::path(scratch.path) / "board.html";
};

TEST_F(PageSource, WithoutAPageSaysHowToBuildOneAndWritesNothing) {
  const command_run::Outcome outcome = run({"-o", out.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find((prefix / "share/advert/advert.html").string() + " is not installed"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("scripts/setup.sh web"), std::string::npos) << outcome.err;
  // Exactly one newline means the whole explanation is one line.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(PageSource, IsThePageInstalledBesideTheProgram) {
  write_text(prefix / "share/advert/advert.html", small_page);
  command_run::Outcome outcome = run({"-o", out.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Without --message and --lang the program must use the stock text and its Finnish tag. This is
  // compared before the second run, which writes to the same file.
  EXPECT_EQ(read_text(out), formats::web_page::filled(small_page, message_file::stock(), "fi"));

  outcome = run({"--message", ADVERT_BOARD_TEXT, "--lang", "en-GB", "-o", out.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_text(out), formats::web_page::filled(small_page, board_message(), "en-GB"));
}

TEST_F(PageSource, ThatCannotBeWrittenIsAnErrorNamingTheFile) {
  write_text(prefix / "share/advert/advert.html", small_page);
  // The folder "missing" is never made, so opening the output fails. The page is installed first,
  // or the run would end earlier with the error about that.
  const fs::path missing = fs::path(scratch.path) / "missing" / "board.html";
  const command_run::Outcome outcome = run({"-o", missing.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "advert-export: cannot write " + missing.string() + ": No such file or directory\n");
}

TEST_F(PageSource, RefusesAPageWithoutItsPlaces) {
  write_text(prefix / "share/advert/advert.html", "<!doctype html><title>another page</title>\n");
  const command_run::Outcome outcome = run({"-o", out.string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("is not a page advert-export can fill in"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(out));
}

// ---- the DOS program ----

// An image with the program's own message between other bytes.
struct FakeImage {
  std::vector<std::uint8_t> bytes;
  // Message position in the made-up image, initialised before the constructor's body uses it.
  std::size_t offset = 37;

  FakeImage() {
    bytes.assign(offset, 0x90);
    // Takes one byte more than message_length, 2308 in all, the same size that the build step
    // expects of the symbol. With 37 bytes before and 11 after, the image has 2356.
    bytes.insert(bytes.end(), advert::message, advert::message + advert::message_length + 1);
    bytes.insert(bytes.end(), 11, 0xC3);
  }
  formats::DosImage image() const { return {bytes, offset}; }
};

TEST(DosProgram, IsTheImageWithTheBoardsMessageInPlaceOfItsOwn) {
  const FakeImage fake;
  const Message message = board_message();
  const std::vector<std::uint8_t> program = formats::dos_program(message, fake.image());
  // Checked first, because a patch must neither grow nor shrink the program: its code refers to
  // fixed addresses.
  ASSERT_EQ(program.size(), fake.bytes.size());
  std::vector<std::uint8_t> expected = fake.bytes;
  std::copy(message.begin(), message.end(), expected.begin() + fake.offset);
  EXPECT_EQ(program, expected);
  // Patching in the stock text has to give back the same image, which also shows that offset and
  // length agree.
  EXPECT_EQ(formats::dos_program(message_file::stock(), fake.image()), fake.bytes);
}

TEST(DosProgram, IsRefusedByABuildWithoutOne) {
  ScratchFolder scratch("dos_program");
  const std::string out = scratch.path + "/BOARD.COM";
  try {
    // A default DosImage stands for a build that has no program embedded. The refusal is a usage
    // error, as the request cannot be met by this build, whereas a wrong image below is a
    // WriteError.
    formats::write_dos_program(out, board_message(), formats::DosImage{});
    ADD_FAILURE() << "a build without ADVERT.COM wrote a .com";
  } catch (const cli::UsageError& refused) {
    const std::string message = refused.what();
    EXPECT_NE(message.find("built without ADVERT.COM"), std::string::npos) << message;
    EXPECT_NE(message.find("16-bit"), std::string::npos) << message;
    EXPECT_EQ(refused.status(), process::Exit::usage);
  }
  EXPECT_TRUE(files::names_in(scratch.path).empty());
}

TEST(DosProgram, IsRefusedWhereTheImageDoesNotHoldItsMessage) {
  ScratchFolder scratch("dos_program");
  const std::string out = scratch.path + "/BOARD.COM";
  FakeImage fake;
  // The offsets are 36, 38, 2346 and 2361: one byte off on either side, a place with only 10 bytes
  // left for the message, and one past the end of the image. The last two must be refused before
  // bytes are compared there.
  for (std::size_t offset : {fake.offset - 1, fake.offset + 1, fake.bytes.size() - 10, fake.bytes.size() + 5}) {
    formats::DosImage image = fake.image();
    image.message_offset = offset;
    EXPECT_THROW(formats::write_dos_program(out, board_message(), image), atomic_file::WriteError) << offset;
  }
  EXPECT_TRUE(files::names_in(scratch.path).empty());
}

// ---- the build step that embeds ADVERT.COM ----

struct EmbedCase {
  const char* name;
  std::vector<std::uint8_t> image;
  std::string symbols;
  const char* refusal;  // nullptr: embedded
};

// Writes address, size, type and name in the layout of a symbol listing, both numbers in
// hexadecimal. The message at its right place gives "00000125 00000904 d advert::message".
std::string symbol_line(unsigned address, unsigned size) {
  char line[80];
  std::snprintf(line, sizeof line, "%08x %08x d advert::message\n", address, size);
  return line;
}

TEST(DosImageGen, EmbedsTheProgramOnlyWhereItsSymbolsPutTheMessageOnce) {
  const FakeImage fake;
  std::vector<std::uint8_t> twice = fake.bytes;
  twice.insert(twice.end(), advert::message, advert::message + advert::message_length + 1);
  // Keeps 1000 bytes, so the message starts inside the image at 37 but would end far beyond it.
  std::vector<std::uint8_t> cut(fake.bytes.begin(), fake.bytes.begin() + 1000);
  // Symbol addresses count from 0x100, where DOS loads a .COM file, so offset 37 (0x25) is address
  // 0x125.
  const unsigned at = 0x100 + static_cast<unsigned>(fake.offset);
  const unsigned size = advert::message_length + 1;
  // The palette line has the message's address on purpose: the symbol must be found by its name.
  const std::string others = "00000100 T com_entry\n00000125 00000030 r advert::palette\n";
  const EmbedCase cases[] = {
      {"in place", fake.bytes, others + symbol_line(at, size), nullptr},
      {"a byte later", fake.bytes, symbol_line(at + 1, size), "are not the message"},
      {"a byte earlier", fake.bytes, symbol_line(at - 1, size), "are not the message"},
      {"twice in the image", twice, symbol_line(at, size), "occur 2 times"},
      {"no symbol", fake.bytes, others, "has no symbol"},
      {"another size", fake.bytes, symbol_line(at, size - 1), "not 2308"},
      {"past the end", cut, symbol_line(at, size), "is not inside"},
      {"before the image", fake.bytes, symbol_line(0x20, size), "is not inside"},
  };
  for (const EmbedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so an image.cpp from an earlier one cannot be mistaken for this
    // one's.
    ScratchFolder scratch("dos_image_gen");
    const fs::path dir(scratch.path);
    std::ofstream(dir / "ADVERT.COM", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.image.data()), static_cast<std::streamsize>(c.image.size()));
    write_text(dir / "symbols.txt", c.symbols);
    const command_run::Outcome outcome =
        command_run::run({DOS_IMAGE_GEN_PATH, (dir / "ADVERT.COM").string(), (dir / "symbols.txt").string(),
                          (dir / "image.cpp").string()},
                         dir);
    if (!c.refusal) {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      // The generated source must hold the offset in the image, 0x125 - 0x100 = 37, and not the
      // symbol's address.
      EXPECT_NE(read_text(dir / "image.cpp").find("return {image, 37}"), std::string::npos);
      continue;
    }
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.refusal), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(dir / "image.cpp")) << "a refused image leaves no source";
  }
}

}  // namespace
