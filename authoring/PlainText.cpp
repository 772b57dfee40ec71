#include "authoring/PlainText.h"

#include <cstdint>

#include "support/Utf8.h"

namespace qm::authoring {

namespace {

// Fonts: 0 sans for text, 1 serif for headings. Colours: 1 ink blue, 2 rust, 3 grey, 4 green.
constexpr const char* kHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}{\\f1\\froman DejaVu Serif;}}"
    "{\\colortbl;\\red24\\green44\\blue96;\\red160\\green70\\blue30;\\red100\\green100\\blue100;"
    "\\red30\\green110\\blue80;}";

enum class Style { Body, Heading, Subheading, Bullet, Note };

const char* paragraphStart(Style s) {
  switch (s) {
    case Style::Heading: return "\\pard\\qc\\plain\\f1\\fs30\\b\\cf1 ";
    case Style::Subheading: return "\\pard\\qc\\plain\\f1\\fs22\\i\\cf2 ";
    case Style::Bullet: return "\\pard\\ql\\plain\\f0\\fs20\\cf4 \\bullet \\cf0 ";
    case Style::Note: return "\\pard\\ql\\plain\\f0\\fs18\\i\\cf3 ";
    case Style::Body: break;
  }
  return "\\pard\\ql\\plain\\f0\\fs20 ";
}

// Text escaped for RTF: the three special characters, and everything beyond ASCII as \uN? with
// N the signed UTF-16 unit (surrogate pairs for characters beyond the first plane).
void appendEscaped(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    // A byte that begins no character stands for U+FFFD, the replacement character.
    const char32_t decoded = utf8::decode(text, i);
    const uint32_t cp = decoded >= utf8::kInvalid ? 0xFFFD : uint32_t(decoded);
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += char(cp);
    } else if (cp < 0x80) {
      out += char(cp);
    } else {
      auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + "?"; };
      if (cp >= 0x10000) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
}

bool wordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A * or _ marks only at the edge of a word: it opens before a word and closes after one, so
// names like make_sample keep their underscores.
bool marks(std::string_view text, size_t i, bool open) {
  const bool before = i > 0 && wordChar(text[i - 1]);
  const bool after = i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\t';
  const bool afterWord = i + 1 < text.size() && wordChar(text[i + 1]);
  return open ? !afterWord : (!before && after);
}

// A paragraph's words with *bold* and _italic_ spans.
void appendInline(std::string& out, std::string_view text) {
  bool bold = false, italic = false;
  std::string run;
  auto flush = [&] {
    appendEscaped(out, run);
    run.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() &&
        (text[i + 1] == '*' || text[i + 1] == '_' || text[i + 1] == '\\')) {
      run += text[++i];
    } else if ((c == '*' || c == '_') && marks(text, i, c == '*' ? bold : italic)) {
      flush();
      bool& on = c == '*' ? bold : italic;
      out += on ? "}" : (c == '*' ? "{\\b " : "{\\i ");
      on = !on;
    } else {
      run += c;
    }
  }
  flush();
  // An unclosed mark runs to the end of the paragraph.
  if (bold) out += "}";
  if (italic) out += "}";
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string plainTextToRtf(std::string_view text) {
  std::string out = kHeader;
  std::string paragraph;
  Style style = Style::Body;
  bool open = false;
  auto finish = [&] {
    if (!open) return;
    out += paragraphStart(style);
    appendInline(out, paragraph);
    out += "\\par";
    paragraph.clear();
    open = false;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) {
      finish();
      continue;
    }
    // A marked line starts a paragraph of its style; a plain line continues the paragraph that
    // is open (of any style but a heading, which is one line) or starts a body paragraph.
    Style lineStyle = Style::Body;
    std::string_view content = line;
    if (startsWith(line, "## ")) {
      lineStyle = Style::Subheading;
      content = line.substr(3);
    } else if (startsWith(line, "# ")) {
      lineStyle = Style::Heading;
      content = line.substr(2);
    } else if (startsWith(line, "- ")) {
      lineStyle = Style::Bullet;
      content = line.substr(2);
    } else if (startsWith(line, "> ")) {
      lineStyle = Style::Note;
      content = line.substr(2);
    }
    if (lineStyle != Style::Body) {
      finish();
      style = lineStyle;
    } else if (!open) {
      style = Style::Body;
    }
    if (open) paragraph += ' ';
    paragraph += trimmed(content);
    open = true;
    if (lineStyle == Style::Heading || lineStyle == Style::Subheading) finish();
  }
  finish();
  return out + "}";
}

}  // namespace qm::authoring
