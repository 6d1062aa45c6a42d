// korhelpc: compiles the help texts in help/ into the help file "Help.Dta".
//
//   korhelpc OUTPUT SOURCE...
//
// Each SOURCE is a UTF-8 text file named NNN-short-name.txt, where NNN is the
// help topic number (0 to 254). Its pages are separated by a line that holds
// only "--- page ---". The text is converted to code page 437. The compiler
// refuses (exit code 1, one message per fault on stderr, naming the file, the
// page and the line) a file name without a topic number, a topic number out
// of range or given twice, invalid UTF-8, a character that has no printable
// code page 437 form (tabs and control characters included), a line wider
// than kMaxColumns, a page longer than kMaxLines lines or kMaxPageBytes bytes,
// and a topic or page without text. On success it writes OUTPUT through a
// work file that is renamed only after a complete write.
//
// Help file layout (all numbers little-endian):
//
// | offset        | size      | meaning                                          |
// |---------------|-----------|--------------------------------------------------|
// | 0             | 4 x 255   | topic index: for topic t (0..254), at 4 x t, the |
// |               |           | 32-bit offset of the topic's page table          |
// | page table    | 1 + 4 x n | page count n (1..255), then n 32-bit offsets,    |
// |               |           | one for each page, in page order                 |
// | page          | <= 1779+1 | code page 437 text, lines separated by CR LF,    |
// |               |           | ended by a form feed (12)                        |
// | end           | padding   | form feeds, so that a reader may always read     |
// |               |           | kPageReadSize bytes from any page offset         |
//
// Order in the file: the index, the page table and page of the shared "no
// help" topic, then each topic in number order, its page table followed by
// its pages. A topic number without a source points at the shared "no help"
// page table, so F1 on such a screen shows one page saying so instead of an
// error window.
//
// Page limits: the help viewer shows a page in a framed full-screen window
// (78 columns by 23 rows inside the frame) whose last row holds the page
// prompt, so 22 rows remain for text. The viewer writes the characters as
// teletype output, which wraps after the last column: a line that filled all
// 78 columns would be followed by an empty row before the next line, so a line
// may use at most 77 columns.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korhelpc {

constexpr int kTopicCount = 255;          // topics 0..254; 255 means "no help now"
constexpr int kIndexSize = 4 * kTopicCount;
constexpr int kMaxPages = 255;            // the page count is one byte
constexpr int kMaxPageBytes = 1779;       // text bytes before the form feed
constexpr int kPageReadSize = 1780;       // bytes the viewer reads for one page
constexpr int kMaxColumns = 77;
constexpr int kMaxLines = 22;
constexpr char kFormFeed = 12;
constexpr std::string_view kPageSeparator = "--- page ---";
static_assert(kIndexSize == 1020, "topic index holds 255 four-byte offsets");
static_assert(kMaxLines * (kMaxColumns + 2) - 2 <= kMaxPageBytes,
              "a page within the line limits always fits the byte limit");

// Shared page of every topic number that has no source.
constexpr std::string_view kNoHelpPage =
    "\r\n"
    "   There is no help for this screen.\r\n"
    "\r\n"
    "   Press Esc to return to the screen.";

// One compiled topic: its source and its encoded pages (code page 437,
// lines joined by CR LF, without the closing form feed).
struct Topic {
  std::string source;
  std::vector<std::string> pages;
};

// Faults found so far; compilation goes on to report every fault at once.
struct Diagnostics {
  int count = 0;
};

void Report(Diagnostics& diagnostics, const std::string& message) {
  std::fprintf(stderr, "korhelpc: %s\n", message.c_str());
  ++diagnostics.count;
}

// ---- code page 437 -------------------------------------------------------

// Unicode code points of code page 437 characters 128 to 255.
constexpr char32_t kHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The printable code page 437 byte of a code point: the ASCII characters 32
// to 126 and the upper half. Control codes (and their glyphs) are refused,
// since the viewer's teletype output would act on some of them.
bool ToCp437(char32_t code, uint8_t& out) {
  if (code >= 0x20 && code <= 0x7E) {
    out = static_cast<uint8_t>(code);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kHighHalf[i] == code) {
      out = static_cast<uint8_t>(128 + i);
      return true;
    }
  }
  return false;
}

// Decodes the next UTF-8 sequence of text at pos; false on a malformed one.
bool NextCodePoint(std::string_view text, size_t& pos, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int extra = 0;
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F, extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F, extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07, extra = 3;
  } else {
    return false;
  }
  if (pos + extra >= text.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    code = code << 6 | (byte(pos + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return false;
  }
  pos += extra + 1;
  return true;
}

// ---- reading a source ----------------------------------------------------

// Where a source line came from, for messages.
struct Place {
  const std::string* source;
  int page;       // from 1
  int pageLine;   // from 1
  int fileLine;   // from 1
};

std::string Where(const Place& place) {
  return *place.source + ":" + std::to_string(place.fileLine) + ": page " +
         std::to_string(place.page) + ", line " + std::to_string(place.pageLine);
}

std::string CodePointName(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// Converts one UTF-8 line to code page 437; reports the faults of the line.
std::string ConvertLine(std::string_view utf8, const Place& place, Diagnostics& diagnostics) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t code = 0;
    if (!NextCodePoint(utf8, pos, code)) {
      Report(diagnostics, Where(place) + ": invalid UTF-8 at byte " + std::to_string(pos + 1));
      return out;
    }
    uint8_t cp437 = 0;
    if (code == U'\t') {
      Report(diagnostics, Where(place) + ": tab character (use blanks)");
    } else if (!ToCp437(code, cp437)) {
      Report(diagnostics, Where(place) + ": character " + CodePointName(code) +
                              " is not a printable code page 437 character");
    } else {
      out.push_back(static_cast<char>(cp437));
    }
  }
  if (out.size() > static_cast<size_t>(kMaxColumns)) {
    Report(diagnostics, Where(place) + ": line is " + std::to_string(out.size()) +
                            " columns wide; at most " + std::to_string(kMaxColumns) + " fit");
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[8192];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Splits text into lines (LF or CR LF); a final line end ends the last line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view TrimRight(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

// The lines of one page being read, each with its line number in the file.
struct PageLines {
  std::vector<std::string> text;
  std::vector<int> fileLine;
};

// Checks one page's size and joins its lines with CR LF.
std::string FinishPage(PageLines& lines, Place place, Diagnostics& diagnostics) {
  while (!lines.text.empty() && lines.text.back().empty()) {
    lines.text.pop_back();
    lines.fileLine.pop_back();
  }
  if (lines.text.empty()) {
    Report(diagnostics, *place.source + ":" + std::to_string(place.fileLine) + ": page " +
                            std::to_string(place.page) + " holds no text");
    return {};
  }
  if (lines.text.size() > static_cast<size_t>(kMaxLines)) {
    place.pageLine = kMaxLines + 1;
    place.fileLine = lines.fileLine[kMaxLines];
    Report(diagnostics, Where(place) + ": page too long: " + std::to_string(lines.text.size()) +
                            " lines; at most " + std::to_string(kMaxLines) + " fit");
  }
  std::string page;
  for (size_t i = 0; i < lines.text.size(); ++i) {
    if (i > 0) page += "\r\n";
    page += lines.text[i];
  }
  if (page.size() > static_cast<size_t>(kMaxPageBytes)) {
    place.pageLine = 1;
    place.fileLine = lines.fileLine[0];
    Report(diagnostics, Where(place) + ": page too long: " + std::to_string(page.size()) +
                            " bytes; at most " + std::to_string(kMaxPageBytes) + " fit");
  }
  return page;
}

// Reads the pages of one source into topic.pages.
void ReadPages(const std::string& content, Topic& topic, Diagnostics& diagnostics) {
  std::string_view text = content;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
  Place place{&topic.source, 1, 0, 0};
  PageLines lines;
  for (std::string_view raw : SplitLines(text)) {
    ++place.fileLine;
    const std::string_view line = TrimRight(raw);
    if (line == kPageSeparator) {
      topic.pages.push_back(FinishPage(lines, place, diagnostics));
      lines = PageLines{};
      ++place.page;
      continue;
    }
    place.pageLine = static_cast<int>(lines.text.size()) + 1;
    lines.text.push_back(ConvertLine(line, place, diagnostics));
    lines.fileLine.push_back(place.fileLine);
  }
  topic.pages.push_back(FinishPage(lines, place, diagnostics));
  if (topic.pages.size() > static_cast<size_t>(kMaxPages)) {
    Report(diagnostics, topic.source + ": " + std::to_string(topic.pages.size()) +
                            " pages; at most " + std::to_string(kMaxPages) + " fit");
  }
}

// The topic number of a source named NNN-short-name.txt (any directory).
bool ParseTopicNumber(const std::string& path, int& number) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() < 9 || name.compare(name.size() - 4, 4, ".txt") != 0 || name[3] != '-') {
    return false;
  }
  for (size_t i = 0; i + 4 < name.size(); ++i) {
    const char c = name[i];
    const bool digit = c >= '0' && c <= '9';
    if (i < 3 ? !digit : !(digit || (c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  number = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
  return true;
}

// Reads every source; topics are keyed by number.
std::map<int, Topic> ReadSources(const std::vector<std::string>& paths, Diagnostics& diagnostics) {
  std::map<int, Topic> topics;
  for (const std::string& path : paths) {
    int number = 0;
    if (!ParseTopicNumber(path, number)) {
      Report(diagnostics, path + ": file name must be NNN-short-name.txt (NNN the topic number)");
      continue;
    }
    if (number >= kTopicCount) {
      Report(diagnostics, path + ": topic number " + std::to_string(number) +
                              " is outside 0 to " + std::to_string(kTopicCount - 1));
      continue;
    }
    if (topics.count(number) != 0) {
      Report(diagnostics, path + ": topic " + std::to_string(number) + " is also defined by " +
                              topics[number].source);
      continue;
    }
    std::string content;
    if (!ReadWholeFile(path, content)) {
      Report(diagnostics, path + ": cannot be read");
      continue;
    }
    Topic& topic = topics[number];
    topic.source = path;
    ReadPages(content, topic, diagnostics);
  }
  return topics;
}

// ---- writing the help file -----------------------------------------------

void PutU32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void AppendU32(std::string& out, uint32_t value) {
  out.append(4, '\0');
  PutU32(out, out.size() - 4, value);
}

// Appends a page table and its pages; returns the page table's offset.
uint32_t AppendTopic(std::string& out, const std::vector<std::string>& pages) {
  const auto table = static_cast<uint32_t>(out.size());
  out.push_back(static_cast<char>(pages.size()));
  size_t offset = out.size() + 4 * pages.size();
  for (const std::string& page : pages) {
    AppendU32(out, static_cast<uint32_t>(offset));
    offset += page.size() + 1;
  }
  for (const std::string& page : pages) {
    out += page;
    out.push_back(kFormFeed);
  }
  return table;
}

std::string BuildHelpFile(const std::map<int, Topic>& topics) {
  std::string out(kIndexSize, '\0');
  const uint32_t noHelp = AppendTopic(out, {std::string(kNoHelpPage)});
  for (int t = 0; t < kTopicCount; ++t) PutU32(out, 4 * t, noHelp);
  size_t lastPage = out.size() - kNoHelpPage.size() - 1;
  for (const auto& [number, topic] : topics) {
    PutU32(out, 4 * number, AppendTopic(out, topic.pages));
    lastPage = out.size() - topic.pages.back().size() - 1;
  }
  if (out.size() < lastPage + kPageReadSize) out.resize(lastPage + kPageReadSize, kFormFeed);
  return out;
}

// Writes through OUTPUT.tmp, renamed to OUTPUT after a complete write.
bool WriteOutput(const std::string& path, const std::string& bytes) {
  const std::string work = path + ".tmp";
  std::FILE* file = std::fopen(work.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = (std::fclose(file) == 0) && ok;
  if (ok) ok = std::rename(work.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(work.c_str());
  return ok;
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: korhelpc OUTPUT SOURCE...\n");
    return 2;
  }
  Diagnostics diagnostics;
  const std::map<int, Topic> topics =
      ReadSources(std::vector<std::string>(argv + 2, argv + argc), diagnostics);
  if (diagnostics.count > 0) {
    std::fprintf(stderr, "korhelpc: %d fault(s); %s not written\n", diagnostics.count, argv[1]);
    return 1;
  }
  const std::string bytes = BuildHelpFile(topics);
  if (!WriteOutput(argv[1], bytes)) {
    std::fprintf(stderr, "korhelpc: cannot write %s\n", argv[1]);
    return 1;
  }
  size_t pages = 0;
  for (const auto& entry : topics) pages += entry.second.pages.size();
  std::printf("korhelpc: %s: %zu topics, %zu pages, %zu bytes\n", argv[1], topics.size(), pages,
              bytes.size());
  return 0;
}

}  // namespace korhelpc

int main(int argc, char** argv) { return korhelpc::Run(argc, argv); }
