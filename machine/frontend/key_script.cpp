/*
 * Parses a key script in two passes: Tokenize cuts the text into bare and quoted tokens with their
 * line numbers, then ParseKeyScript walks them in order, looking ahead for the operands of insert,
 * eject and expect. Outside operands, quoted text is typed character by character, while a bare
 * token must be a keyword, a named key or a single character. The first error ends the parse, and
 * the caller's actions are replaced only on success.
 */
#include "machine/frontend/key_script.h"

#include <cctype>
#include <cstdio>

#include "machine/bios/pc_keys.h"
#include "machine/text.h"

namespace machine {
namespace {

struct Token {
  std::string text;
  // Tells the typed text "insert" from the command insert; without the quotes, both have the same
  // text.
  bool quoted = false;
  int line = 0;
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// A token as a message shows it: printable ASCII, anything else as \xNN.
std::string Shown(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

// Decodes one UTF-8 character at *pos; false on a malformed sequence.
bool NextCodePoint(std::string_view s, size_t* pos, char32_t* cp) {
  unsigned char b = static_cast<unsigned char>(s[*pos]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  // The caller guarantees that *pos is inside s; this check covers the continuation bytes, so a
  // character cut off at the end fails.
  if (extra < 0 || *pos + size_t(extra) >= s.size()) return false;
  // The mask drops the length bits of the lead byte. For C3 A9, extra is 1, 0x3F >> 1 keeps 3, and
  // (3 << 6) | 29h gives U+00E9.
  char32_t v = extra == 0 ? b : char32_t(b & (0x3F >> extra));
  for (int i = 1; i <= extra; ++i) {
    unsigned char c = static_cast<unsigned char>(s[*pos + size_t(i)]);
    if ((c & 0xC0) != 0x80) return false;
    v = (v << 6) | (c & 0x3F);
  }
  *pos += size_t(extra) + 1;
  *cp = v;
  return true;
}

bool Tokenize(std::string_view text, std::vector<Token>* tokens, KeyScriptError* error) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // Handled apart from the other blanks to count lines. The comment branch below stops at the
    // line break without consuming it, so that break is counted here too.
    if (c == '\n') {
      ++line;
      ++i;
    } else if (IsBlank(c)) {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      // There is no escape character: the next quote ends the text, so a quoted text cannot
      // contain one.
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"' && text[end] != '\n') ++end;
      if (end >= text.size() || text[end] != '"') {
        *error = {line, "the text in quotes does not end on its line"};
        return false;
      }
      tokens->push_back({std::string(text.substr(i + 1, end - i - 1)), true, line});
      i = end + 1;
    } else {
      size_t end = i;
      // A '#' also ends a bare token: y#note is the key y and a comment.
      while (end < text.size() && !IsBlank(text[end]) && text[end] != '#') {
        if (text[end] == '"') {
          *error = {line, "a quote inside '" + Shown(text.substr(i, end - i + 1)) + "'"};
          return false;
        }
        ++end;
      }
      tokens->push_back({std::string(text.substr(i, end - i)), false, line});
      i = end;
    }
  }
  return true;
}

bool Keyword(const Token& t, std::string_view word) {
  // Only the token is folded to lower case, so word must be given in lower case.
  if (t.quoted || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(t.text[i]) != word[i]) return false;
  return true;
}

// "A:" .. "Z:", either case.
bool DriveToken(const Token& t, char* letter) {
  // The casts matter: isalpha and toupper are undefined for negative char values.
  if (t.quoted || t.text.size() != 2 || t.text[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(t.text[0])))
    return false;
  *letter = char(std::toupper(static_cast<unsigned char>(t.text[0])));
  return true;
}

// The keys that type a text, one per character.
bool TypeText(const Token& t, std::vector<KeyAction>* actions, KeyScriptError* error) {
  // On failure the keys of earlier characters stay in *actions, which is ParseKeyScript's local
  // list and is then dropped.
  size_t pos = 0;
  while (pos < t.text.size()) {
    char32_t cp = 0;
    if (!NextCodePoint(t.text, &pos, &cp)) {
      *error = {t.line, "'" + Shown(t.text) + "' is not UTF-8 text"};
      return false;
    }
    uint16_t key = KeyForCodePoint(cp);
    if (key == 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", unsigned(cp));
      *error = {t.line, std::string("no key types the character ") + name};
      return false;
    }
    actions->push_back({KeyAction::Kind::kKey, t.line, key, 0, {}});
  }
  return true;
}

// A bare token that is one character (of any UTF-8 length).
bool SingleCharacter(const std::string& text) {
  size_t pos = 0;
  char32_t cp = 0;
  // Bare tokens are never empty, so position 0 can be read. "é" ends at 2 of 2 bytes and passes;
  // "ab" ends at 1 of 2 and fails.
  return NextCodePoint(text, &pos, &cp) && pos == text.size();
}

}  // namespace

bool ParseKeyScript(std::string_view text, std::vector<KeyAction>* actions, KeyScriptError* error) {
  std::vector<Token> tokens;
  if (!Tokenize(text, &tokens, error)) return false;
  std::vector<KeyAction> out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Line breaks only separate tokens, so an operand may stand on a later line than its keyword;
    // errors and actions carry the keyword's line.
    const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    if (Keyword(t, "insert") || Keyword(t, "eject")) {
      bool insert = Keyword(t, "insert");
      char letter = 0;
      if (!next || !DriveToken(*next, &letter)) {
        *error = {t.line, t.text + " needs a drive such as A:"};
        return false;
      }
      // Now i is at the drive, and the medium is the token after it. In insert A: 2, the second
      // step below lands on 2, and the loop's own increment leaves it behind.
      ++i;
      KeyAction a{
          insert ? KeyAction::Kind::kInsert : KeyAction::Kind::kEject, t.line, 0, letter, {}};
      if (insert) {
        // The medium may be bare or quoted, which lets a file name contain blanks, but not empty.
        if (i + 1 >= tokens.size() || tokens[i + 1].text.empty()) {
          *error = {t.line, "insert needs a medium: its position in the box or its file name"};
          return false;
        }
        a.text = tokens[++i].text;
      }
      out.push_back(std::move(a));
    } else if (Keyword(t, "expect")) {
      if (!next || !next->quoted) {
        *error = {t.line, "expect needs a text in double quotes"};
        return false;
      }
      out.push_back({KeyAction::Kind::kExpect, t.line, 0, 0, next->text});
      ++i;
    } else if (t.quoted) {
      // "yes" becomes three key actions on one line; an empty pair of quotes adds none.
      if (!TypeText(t, &out, error)) return false;
    } else if (Keyword(t, "ctrl-break")) {
      out.push_back({KeyAction::Kind::kCtrlBreak, t.line, 0, 0, {}});
    } else if (uint16_t key = NamedKey(t.text)) {
      // A zero key means the name is unknown, and the token goes on to the single-character test.
      out.push_back({KeyAction::Kind::kKey, t.line, key, 0, {}});
    } else if (SingleCharacter(t.text)) {
      if (!TypeText(t, &out, error)) return false;
    } else {
      *error = {t.line, "unknown key '" + Shown(t.text) + "'"};
      return false;
    }
  }
  *actions = std::move(out);
  return true;
}

}  // namespace machine
