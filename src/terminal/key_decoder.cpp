// The key decoder: terminal bytes to the PC key strings of the keyboard poll.
//
// Timing. A terminal sends a lone Esc key as the one byte ESC, which is also how every
// escape sequence and every Alt key (ESC prefix) begins. So a held ESC, or an unfinished
// sequence or UTF-8 character, makes Waiting() true; the host then waits up to
// kEscapeTimeoutMilliseconds (150 ms) for more bytes and calls TimedOut() if none come.
// The bytes of one sequence arrive together in practice (a terminal writes them at once;
// even over ssh they travel in one packet), while two key presses are rarely under 150 ms
// apart, so the Esc key is felt at once and sequences still come out whole. At the
// timeout a held lone ESC is Esc, a held "ESC O" is Alt-O, a held unfinished UTF-8
// character is kUnmappable, and a held unfinished sequence is dropped: no byte of it ever
// comes out as text. After TimedOut the next byte starts afresh.
//
// ESC ESC. A second ESC right after the first is either Alt together with a sequence key
// (ESC ESC [ A is Alt-Up, from terminals that send Alt as an ESC prefix) or two presses of
// Esc. So ESC ESC waits for one more byte: "[" or "O" makes it Alt with that sequence,
// which the poll drops whole; anything else makes the first ESC an Esc key and the
// second starts over (ESC ESC x is Esc, Alt-X). An ESC ESC still held at the timeout is
// two Esc keys. (Alt-Esc itself has no PC key code, so nothing is lost.)
//
// The parts of a sequence. CSI is ESC [, then parameter bytes 0x30-0x3F, intermediate
// bytes 0x20-0x2F and one final byte 0x40-0x7E; SS3 is ESC O and the same, in practice
// one final byte (some terminals put a modifier parameter before it). Two forms that
// break this grammar are read as their terminals mean them: the Linux console's
// ESC [ [ A..E (F1-F5) and rxvt's "$" ending (ESC [ 23 $ is Shift-F11). A byte that cannot
// belong to a sequence (a control byte, DEL, a byte above 0x7E) ends the unfinished
// sequence, which is dropped, and is then read on its own, so a cut-off sequence never
// swallows the key after it. A sequence longer than 32 bytes is dropped, and the rest of
// it up to its final byte is skipped without being held.
//
// Modifiers as xterm sends them: the parameter minus 1, bits 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta. The PC has codes for Shift, Ctrl or Alt with F1-F12 and for Ctrl with Left,
// Right, Home, End, PgUp and PgDn. Shift with the other keys gives the plain key, as it
// does on a PC. Everything else (Ctrl-Up, Alt-arrows, two or more modifiers, Meta) is a
// key the poll drops.
//
// CSI 25~ 26~ 28~ 29~ 31~ 32~ 33~ 34~, the VT220's F13-F20, are Shift-F3 to Shift-F10:
// that is what the Linux console, rxvt and PuTTY send for those keys, because there Shift
// adds ten to the function key number (Shift-F1 and Shift-F2 are F11 and F12, and cannot
// be told from them). terminfo.cpp reads kf13 and up by the same rule for those
// terminals.
//
// The terminal's own key strings from terminfo (options.terminal_keys) take precedence:
// when a sequence as delimited above is exactly one of them, its key string is used.
#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "console/key_strings.h"
#include "screen/cp437.h"
#include "screen/utf8.h"
#include "terminal/key_forms.h"

namespace kelvor::terminal {
namespace {

constexpr char kEscByte = '\x1b';
// The longest sequence held, from its ESC.
constexpr std::size_t kMaxSequence = 32;

using key_forms::Introducer;
using key_forms::kCtrl;
using key_forms::kShift;
using key_forms::Named;
using key_forms::Resolve;

bool IsFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}
bool IsSequenceByte(unsigned char c) {
  return c >= 0x20 && c <= 0x7E;
}

// One key taken from the front of the held bytes: how many bytes it used and its key
// string ("" for a key the poll drops).
struct Unit {
  std::size_t length;
  std::string key;
  // An over-long sequence: the bytes after it up to its final byte are skipped too.
  bool discard_rest = false;
};

// Numeric parameters: -1 for an empty one. Nothing for a private marker ("<=>?"), a
// sub-parameter (":") or intermediate bytes, none of which a key here uses.
std::optional<std::vector<int>> Parameters(std::string_view body) {
  std::vector<int> values{-1};
  for (char c : body) {
    if (c == ';') {
      values.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& value = values.back();
      value = value < 0 ? c - '0' : std::min(value * 10 + (c - '0'), 10000);
    } else {
      return std::nullopt;
    }
  }
  if (body.empty()) values.clear();
  return values;
}

// Modifier bits of a modifier parameter; nothing for a value that is not one.
std::optional<int> Modifiers(int parameter) {
  if (parameter == -1 || parameter == 1) return 0;
  if (parameter < 2 || parameter > 16) return std::nullopt;
  return parameter - 1;
}

// A final letter with no parameters, with a modifier ("5A") or with "1;" and a modifier.
std::string LetterWithParameters(const std::optional<Named>& named, const std::vector<int>& p) {
  if (!named) return {};
  std::optional<int> modifiers;
  if (p.empty()) {
    modifiers = 0;
  } else if (p.size() == 1) {
    modifiers = Modifiers(p[0]);
  } else if (p.size() == 2 && (p[0] == -1 || p[0] == 1)) {
    modifiers = Modifiers(p[1]);
  }
  return modifiers ? Resolve(*named, *modifiers) : std::string();
}

// The key string of a complete CSI sequence: body is what lies between ESC [ and final.
std::string CsiKey(std::string_view body, char final) {
  const auto p = Parameters(body);
  if (!p) return {};
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (p->empty() || p->size() > 2 || (*p)[0] < 0) return {};
    const auto named = key_forms::TildeKey((*p)[0]);
    if (!named) return {};
    const int implied = final == '$'   ? kShift
                        : final == '^' ? kCtrl
                        : final == '@' ? kCtrl | kShift
                                       : 0;
    if (p->size() == 2 && final != '~') return {};
    const auto modifiers = p->size() == 2 ? Modifiers((*p)[1]) : 0;
    return modifiers ? Resolve(*named, *modifiers | implied) : std::string();
  }
  return LetterWithParameters(key_forms::LetterKey(Introducer::kCsi, final), *p);
}

std::string Ss3Key(std::string_view body, char final) {
  const auto p = Parameters(body);
  if (!p) return {};
  if (const auto c = key_forms::KeypadCharacter(final)) {
    return p->empty() ? std::string(1, *c) : std::string();
  }
  return LetterWithParameters(key_forms::LetterKey(Introducer::kSs3, final), *p);
}

// Where the body of a sequence ends, from in[start]. kComplete: at end, just after the
// final byte. kCut: at end, a byte that cannot belong. kOverLong: at end, the bound.
struct Extent {
  enum { kNeedMore, kComplete, kCut, kOverLong } kind;
  std::size_t end;
};

Extent ScanSequence(std::string_view in, std::size_t start, bool dollar_ends) {
  const bool private_marker = start < in.size() && in[start] >= '<' && in[start] <= '?';
  for (std::size_t i = start; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (!IsSequenceByte(c)) return {Extent::kCut, i};
    if (IsFinal(c) || (dollar_ends && c == '$' && !private_marker))
      return {Extent::kComplete, i + 1};
    if (i + 1 >= kMaxSequence) return {Extent::kOverLong, i + 1};
  }
  return {Extent::kNeedMore, in.size()};
}

std::string AltLetter(char letter) {
  static constexpr std::string_view kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr unsigned char kFirst[] = {console::keys::scan::kAltQ, console::keys::scan::kAltA,
                                             console::keys::scan::kAltZ};
  const char upper = base::AsciiUpper(letter);
  for (int row = 0; row < 3; ++row) {
    const auto at = kLetterRows[row].find(upper);
    if (at != std::string_view::npos)
      return console::keys::Extended(static_cast<unsigned char>(kFirst[row] + at));
  }
  return {};
}

class Grammar {
 public:
  Grammar(unsigned char erase, InputEncoding encoding,
          const std::map<std::string, std::string, std::less<>>& terminal_keys)
      : erase_(erase == 0x08 ? 0x08 : 0x7F), encoding_(encoding), terminal_keys_(terminal_keys) {}

  // The key at the front of in (never empty); nothing while it is unfinished, unless
  // at_timeout, when whatever is held counts as complete.
  std::optional<Unit> Parse(std::string_view in, bool at_timeout) const {
    const auto b = static_cast<unsigned char>(in[0]);
    if (b == kEscByte) {
      auto unit = ParseEscape(in, at_timeout);
      if (unit && unit->length > 1 && !unit->discard_rest) {
        const auto own = terminal_keys_.find(in.substr(0, unit->length));
        if (own != terminal_keys_.end()) unit->key = own->second;
      }
      return unit;
    }
    if (b == 0x00) return Unit{1, console::keys::Extended(console::keys::scan::kCtrl2)};
    if (b == 0x08 || b == 0x7F)
      return Unit{1, b == erase_ ? console::keys::kBackspace : console::keys::kCtrlBackspace};
    if (b < 0x80 || encoding_ == InputEncoding::kCp437) return Unit{1, std::string(1, in[0])};
    if (encoding_ == InputEncoding::kUtf8OrCp437) return ParseUtf8OrCp437(in, at_timeout);
    return ParseUtf8(in, at_timeout);
  }

 private:
  std::optional<Unit> ParseEscape(std::string_view in, bool at_timeout) const {
    if (in.size() < 2)
      return at_timeout ? std::optional<Unit>(Unit{1, console::keys::kEsc}) : std::nullopt;
    const char c = in[1];
    if (c == '[') return ParseCsi(in, at_timeout);
    if (c == 'O') return ParseSs3(in, at_timeout);
    if (c == kEscByte) return ParseEscEsc(in, at_timeout);
    return ParseAlt(in, at_timeout);
  }

  // ESC ESC: Esc, or Alt with a sequence key, which is dropped whole.
  std::optional<Unit> ParseEscEsc(std::string_view in, bool at_timeout) const {
    if (in.size() < 3)
      return at_timeout ? std::optional<Unit>(Unit{1, console::keys::kEsc}) : std::nullopt;
    if (in[2] != '[' && in[2] != 'O') return Unit{1, console::keys::kEsc};
    const auto inner = ParseEscape(in.substr(1), at_timeout);
    if (!inner) return std::nullopt;
    return Unit{1 + inner->length, "", inner->discard_rest};
  }

  // ESC and a character: Alt with it.
  std::optional<Unit> ParseAlt(std::string_view in, bool at_timeout) const {
    const char c = in[1];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Unit{2, AltLetter(c)};
    if (c >= '1' && c <= '9')
      return Unit{2, console::keys::Extended(
                         static_cast<unsigned char>(console::keys::scan::kAlt1 + (c - '1')))};
    if (c == '0')
      return Unit{
          2, console::keys::Extended(static_cast<unsigned char>(console::keys::scan::kAlt1 + 9))};
    if (c == '-') return Unit{2, console::keys::Extended(console::keys::scan::kAltMinus)};
    if (c == '=') return Unit{2, console::keys::Extended(console::keys::scan::kAltEquals)};
    if (static_cast<unsigned char>(c) >= 0x80 && encoding_ != InputEncoding::kCp437) {
      // Alt with a character beyond ASCII: dropped with all its bytes.
      const auto character = encoding_ == InputEncoding::kUtf8
                                 ? ParseUtf8(in.substr(1), at_timeout)
                                 : ParseUtf8OrCp437(in.substr(1), at_timeout);
      if (!character) return std::nullopt;
      return Unit{1 + character->length, ""};
    }
    // Alt with Enter, with any other character or control key: no PC code.
    return Unit{2, ""};
  }

  std::optional<Unit> ParseCsi(std::string_view in, bool at_timeout) const {
    if (in.size() < 3) return at_timeout ? std::optional<Unit>(Unit{2, ""}) : std::nullopt;
    if (in[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A to ESC [ [ E
      if (in.size() < 4) return at_timeout ? std::optional<Unit>(Unit{3, ""}) : std::nullopt;
      const char c = in[3];
      if (!IsSequenceByte(static_cast<unsigned char>(c))) return Unit{3, ""};
      if (c >= 'A' && c <= 'E') return Unit{4, Resolve(key_forms::FunctionKey(c - 'A' + 1), 0)};
      return Unit{4, ""};
    }
    return Finish(in, ScanSequence(in, 2, true), at_timeout, CsiKey);
  }

  std::optional<Unit> ParseSs3(std::string_view in, bool at_timeout) const {
    const std::string alt_o = AltLetter('O');
    if (in.size() < 3) return at_timeout ? std::optional<Unit>(Unit{2, alt_o}) : std::nullopt;
    // ESC O and a control byte: Alt-O, then that key.
    if (!IsSequenceByte(static_cast<unsigned char>(in[2]))) return Unit{2, alt_o};
    return Finish(in, ScanSequence(in, 2, false), at_timeout, Ss3Key);
  }

  static std::optional<Unit> Finish(std::string_view in, Extent extent, bool at_timeout,
                                    std::string (*key)(std::string_view, char)) {
    switch (extent.kind) {
      case Extent::kNeedMore:
        if (!at_timeout) return std::nullopt;
        return Unit{in.size(), ""};
      case Extent::kCut:
        return Unit{extent.end, ""};
      case Extent::kOverLong:
        return Unit{extent.end, "", true};
      case Extent::kComplete:
        return Unit{extent.end, key(in.substr(2, extent.end - 3), in[extent.end - 1])};
    }
    return std::nullopt;
  }

  // One UTF-8 character as its code page 437 byte. A character the code page lacks, and
  // each maximal run of malformed bytes, is kUnmappable.
  static std::optional<Unit> ParseUtf8(std::string_view in, bool at_timeout) {
    const screen::utf8::Decoded decoded = screen::utf8::DecodeOne(in);
    if (decoded.result == screen::utf8::Result::kIncomplete && !at_timeout) return std::nullopt;
    if (decoded.result != screen::utf8::Result::kCharacter)
      return Unit{decoded.length, console::keys::kUnmappable};
    const auto byte = screen::cp437::FromUnicode(decoded.code_point);
    // The glyphs of the control bytes (a heart is 3, a note 13) are not typed as Ctrl-C
    // or Enter: they count as characters the code page cannot hold.
    if (!byte || *byte < 0x80) return Unit{decoded.length, console::keys::kUnmappable};
    return Unit{decoded.length, std::string(1, static_cast<char>(*byte))};
  }

  // A well-formed UTF-8 character as ParseUtf8 takes it; a byte that starts none, or a start
  // that is still cut off at the timeout, as the code page 437 byte it is.
  static std::optional<Unit> ParseUtf8OrCp437(std::string_view in, bool at_timeout) {
    const screen::utf8::Decoded decoded = screen::utf8::DecodeOne(in);
    if (decoded.result == screen::utf8::Result::kCharacter) return ParseUtf8(in, at_timeout);
    if (decoded.result == screen::utf8::Result::kIncomplete && !at_timeout) return std::nullopt;
    return Unit{1, std::string(1, in[0])};
  }

  unsigned char erase_;
  InputEncoding encoding_;
  const std::map<std::string, std::string, std::less<>>& terminal_keys_;
};

}  // namespace

// A sink: the key strings are moved out of it (clang-tidy sees no move through the bindings).
// NOLINTNEXTLINE(performance-unnecessary-value-param)
KeyDecoder::KeyDecoder(KeyDecoderOptions options)
    : erase_(options.erase), encoding_(options.encoding) {
  for (auto& [sequence, key] : options.terminal_keys) {
    // One byte (terminfo's kbs among them) is left to the rules for single bytes.
    if (sequence.size() >= 2) terminal_keys_.emplace(std::move(sequence), std::move(key));
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  pending_.erase(0, decoded_);
  decoded_ = 0;
  pending_.append(bytes);
}

std::string KeyDecoder::Next() {
  if (ready_.empty()) Decode(false, /*one_key=*/true);
  if (ready_.empty()) return {};
  std::string key = std::move(ready_.front());
  ready_.pop_front();
  return key;
}

bool KeyDecoder::Waiting() const {
  return decoded_ < pending_.size() || discarding_;
}

void KeyDecoder::TimedOut() {
  Decode(true, /*one_key=*/false);
  pending_.clear();
  decoded_ = 0;
  discarding_ = false;
}

void KeyDecoder::Decode(bool at_timeout, bool one_key) {
  const Grammar grammar(erase_, encoding_, terminal_keys_);
  const std::string_view held = std::string_view(pending_).substr(decoded_);
  std::size_t at = 0;
  while (at < held.size() && !(one_key && !ready_.empty())) {
    if (discarding_) {
      const auto c = static_cast<unsigned char>(held[at]);
      if (IsSequenceByte(c)) ++at;
      if (!IsSequenceByte(c) || IsFinal(c)) discarding_ = false;
      continue;
    }
    auto unit = grammar.Parse(held.substr(at), at_timeout);
    if (!unit) break;
    if (!unit->key.empty()) ready_.push_back(std::move(unit->key));
    discarding_ = unit->discard_rest;
    at += unit->length;
  }
  decoded_ += at;
  if (decoded_ == pending_.size()) {
    pending_.clear();
    decoded_ = 0;
  }
}

}  // namespace kelvor::terminal
