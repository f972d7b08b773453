// Host terminal bytes to PC key codes. What is decoded:
//
//   ESC letter, meta letter (80h + letter)  ALT-letter: 0, its scan code (either case)
//   ESC O P..S, ESC [ 11~ .. 21~, ESC [ [ A..E          F1..F10: 0, 59..68
//   ESC [ 1;2 P..S, ESC [ 15;2~ .. 21;2~, ESC O 2 P..S  Shift-F1..F10: 0, 84..93
//   ESC [ 23~ .. 34~ without a modifier                 rxvt: Shift-F1..F10; Linux console:
//                                                       F11, F12, Shift-F1..F8; else F11, F12
//   ESC [ A..D H F, ESC O A..D H F (any modifier)       Up 72 Down 80 Right 77 Left 75
//                                                       Home 71 End 79
//   ESC [ 1;m A B H F, ESC [ n;m ~ with n 5 6 1 7 4 8   the host's scrollback keys: 0 and
//   where m is 2 3 4 (Shift, Alt, both)                 a code of host_keys.h (PgUp, PgDn,
//                                                       Up, Down, Home, End)
//   ESC /                                               the host's search in the scrollback
//   ESC [ 1~ 2~ 3~ 4~ 5~ 6~ 7~ 8~                        Home Ins 82 Del 83 End PgUp 73
//                                                       PgDn 81 Home End
//   ESC [ Z                                             Shift-Tab: 0, 15
//   ESC O M                                             Enter on the keypad: 13
//   BS 08h, DEL 7Fh                                     8
//   CR, LF (an LF right after a CR is the same Enter)   13
//   UTF-8 characters that CP437 has                     their CP437 code
//   UTF-8 characters that CP437 lacks                   0, kKeyWithoutCharacter (a beep)
//   other bytes 01h..7Eh                                themselves (Ctrl-letters 1..26)
//   ESC alone (given out by Flush)                      27
//   ESC ESC                                             27, after the short rest
//   ESC ESC letter (also ESC, then ESC letter later)    27, then ALT-letter
//
// Timing: the rest of a sequence (ESC [, ESC O, UTF-8, and the letter of ESC letter) comes
// from the terminal at once, so what is cut off for a few tens of milliseconds is given
// out as it stands: a lone ESC is then the Esc key, and Esc typed before a letter clears
// a prompt instead of turning the letter into ALT. With the Esc prefix on, a lone ESC
// waits about a second for its letter, for people who type ALT-letter as Esc and then the
// letter (a slow ESC O typed by hand is then ALT-O).
//
// Anything else, an unknown sequence included, is swallowed whole; no byte of a sequence
// ever comes out as a key of its own. A 00h byte from the host is dropped: to the program
// it would start an extended key.
#include <cstring>

#include "ascii/control_chars.h"
#include "platform/charsets/cp437.h"
#include "platform/keyboard.h"
#include "platform/machine/host_keys.h"
#include "platform/utf8.h"

namespace pc {

namespace {

constexpr uint8_t kScanF1 = 59;
constexpr uint8_t kScanShiftF1 = 84;
constexpr uint8_t kScanF11 = 133;
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanPageUp = 73;
constexpr uint8_t kScanPageDown = 81;
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;

// The scan codes of the letters a..z.
constexpr uint8_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr size_t kLongestSequence = 32;
constexpr int kMaxParams = 4;
constexpr int kNoModifier = 1;
constexpr int kShiftModifier = 2;
constexpr int kShiftAltModifier = 4;

bool IsLetter(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

void Extended(std::vector<uint8_t>& codes, uint8_t scan) {
  codes.push_back(kExtendedKey);
  codes.push_back(scan);
}

void AltLetter(std::vector<uint8_t>& codes, uint8_t letter) {
  Extended(codes, kLetterScanCodes[(letter | 0x20) - 'a']);
}

// The cursor block's final letters, as CSI and as SS3 sequences.
bool CursorKey(uint8_t final, uint8_t& scan) {
  switch (final) {
    case 'A':
      scan = kScanUp;
      return true;
    case 'B':
      scan = kScanDown;
      return true;
    case 'C':
      scan = kScanRight;
      return true;
    case 'D':
      scan = kScanLeft;
      return true;
    case 'H':
      scan = kScanHome;
      return true;
    case 'F':
      scan = kScanEnd;
      return true;
    default:
      return false;
  }
}

// F1..F10 (index 0..9) unshifted or shifted; other modifiers have no key here.
void FunctionKey(std::vector<uint8_t>& codes, int index, int modifier) {
  if (modifier == kNoModifier) Extended(codes, static_cast<uint8_t>(kScanF1 + index));
  if (modifier == kShiftModifier) Extended(codes, static_cast<uint8_t>(kScanShiftF1 + index));
}

// ESC [ n ~ : the editing keys and the function keys by number.
void TildeKey(std::vector<uint8_t>& codes, int number, int modifier,
              KeyDecoder::FunctionKeyForm form) {
  switch (number) {
    case 1:
    case 7:
      Extended(codes, kScanHome);
      return;
    case 2:
      Extended(codes, kScanInsert);
      return;
    case 3:
      Extended(codes, kScanDelete);
      return;
    case 4:
    case 8:
      Extended(codes, kScanEnd);
      return;
    case 5:
      Extended(codes, kScanPageUp);
      return;
    case 6:
      Extended(codes, kScanPageDown);
      return;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(codes, number - 11, modifier);
  if (number >= 17 && number <= 21) return FunctionKey(codes, number - 12, modifier);
  if (modifier != kNoModifier) return;
  // 23 .. 34 without the gaps at 27 and 30.
  constexpr int kNumbered[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  int position = -1;
  for (int i = 0; i < 10; ++i) {
    if (kNumbered[i] == number) position = i;
  }
  if (position < 0) return;
  if (form == KeyDecoder::FunctionKeyForm::kRxvt) {
    Extended(codes, static_cast<uint8_t>(kScanShiftF1 + position));
  } else if (position < 2) {
    Extended(codes, static_cast<uint8_t>(kScanF11 + position));
  } else if (form == KeyDecoder::FunctionKeyForm::kLinux) {
    Extended(codes, static_cast<uint8_t>(kScanShiftF1 + position - 2));
  }
}

// A CSI (ESC [) or SS3 (ESC O) sequence: parameter bytes, intermediate bytes, a final.
struct Sequence {
  enum class State : uint8_t { kIncomplete, kComplete, kBroken } state = State::kIncomplete;
  size_t length = 0;  // bytes from the ESC on; for a broken one, the bytes to swallow
  int params[kMaxParams] = {};
  int paramCount = 0;
  bool privateOrIntermediate = false;
  uint8_t final = 0;
};

Sequence ParseSequence(const uint8_t* bytes, size_t available) {
  Sequence seq;
  size_t i = 2;
  bool inParam = false;
  for (; i < available && i < kLongestSequence; ++i) {
    const uint8_t b = bytes[i];
    if (b >= '0' && b <= '9') {
      if (!inParam) {
        if (seq.paramCount == kMaxParams) {
          seq.privateOrIntermediate = true;
        } else {
          ++seq.paramCount;
        }
        inParam = true;
      }
      int& value = seq.params[seq.paramCount - 1];
      if (value < 1000) value = value * 10 + (b - '0');
    } else if (b == ';') {
      if (!inParam && seq.paramCount < kMaxParams) ++seq.paramCount;
      inParam = false;
    } else if (b >= 0x20 && b <= 0x3F) {
      seq.privateOrIntermediate = true;  // private markers and intermediates: not keys
    } else if (b >= 0x40 && b <= 0x7E) {
      seq.final = b;
      seq.length = i + 1;
      seq.state = Sequence::State::kComplete;
      return seq;
    } else {
      seq.length = i;  // a control or high byte cuts the sequence off; it is a key itself
      seq.state = Sequence::State::kBroken;
      return seq;
    }
  }
  if (i >= kLongestSequence) {
    seq.length = i;
    seq.state = Sequence::State::kBroken;
  }
  return seq;
}

int Modifier(const Sequence& seq) {
  if (seq.paramCount >= 2) return seq.params[1];
  return kNoModifier;
}

// Shift or Alt with PgUp, PgDn, Up, Down, Home or End pages the host's scrollback view.
uint8_t ScrollbackKey(const Sequence& seq) {
  const int modifier = Modifier(seq);
  if (modifier < kShiftModifier || modifier > kShiftAltModifier) return 0;
  const int number = seq.final == '~' ? seq.params[0] : 0;
  if (seq.final == 'A') return kHostKeyRowBack;
  if (seq.final == 'B') return kHostKeyRowForward;
  if (seq.final == 'H' || number == 1 || number == 7) return kHostKeyOldest;
  if (seq.final == 'F' || number == 4 || number == 8) return kHostKeyLive;
  if (number == 5) return kHostKeyPageBack;
  if (number == 6) return kHostKeyPageForward;
  return 0;
}

void EmitCsi(const Sequence& seq, std::vector<uint8_t>& codes, KeyDecoder::FunctionKeyForm form) {
  if (seq.privateOrIntermediate) return;
  if (const uint8_t hostKey = ScrollbackKey(seq)) return Extended(codes, hostKey);
  uint8_t scan = 0;
  if (CursorKey(seq.final, scan)) return Extended(codes, scan);
  if (seq.final >= 'P' && seq.final <= 'S')
    return FunctionKey(codes, seq.final - 'P', Modifier(seq));
  if (seq.final == '~') return TildeKey(codes, seq.params[0], Modifier(seq), form);
  if (seq.final == 'Z') return Extended(codes, kScanShiftTab);
}

void EmitSs3(const Sequence& seq, std::vector<uint8_t>& codes) {
  if (seq.privateOrIntermediate) return;
  uint8_t scan = 0;
  if (CursorKey(seq.final, scan)) return Extended(codes, scan);
  // Old xterms put the modifier alone before the final: ESC O 2 P is Shift-F1.
  const int modifier = seq.paramCount > 0 ? seq.params[seq.paramCount - 1] : kNoModifier;
  if (seq.final >= 'P' && seq.final <= 'S') return FunctionKey(codes, seq.final - 'P', modifier);
  if (seq.final == 'M') codes.push_back(ascii::kCr);
}

}  // namespace

size_t KeyDecoder::DecodeEscape(size_t at, bool flushing, std::vector<uint8_t>& codes) {
  const size_t available = pending_.size() - at;
  if (available == 1) {
    if (!flushing) return 0;
    codes.push_back(ascii::kEscape);
    return 1;
  }
  const uint8_t next = pending_[at + 1];
  if (next == '[' && available >= 3 && pending_[at + 2] == '[') {
    // The Linux console's F1..F5: ESC [ [ A..E.
    if (available == 3) return flushing ? available : 0;
    const uint8_t final = pending_[at + 3];
    if (final >= 'A' && final <= 'E') FunctionKey(codes, final - 'A', kNoModifier);
    return 4;
  }
  if (next == '[' || next == 'O') {
    const Sequence seq = ParseSequence(pending_.data() + at, available);
    if (seq.state == Sequence::State::kIncomplete) {
      if (!flushing) return 0;
      if (available == 2 && next == 'O') {
        AltLetter(codes, next);  // ESC O that nothing followed: ALT-O
        return 2;
      }
      return available;
    }
    if (seq.state == Sequence::State::kComplete) {
      if (next == '[') {
        EmitCsi(seq, codes, form_);
      } else {
        EmitSs3(seq, codes);
      }
    }
    return seq.length;
  }
  if (IsLetter(next)) {
    AltLetter(codes, next);
    return 2;
  }
  if (next == ascii::kEscape) {
    // Whether a terminal sequence follows shows only with the next byte: until then (the
    // short rest of a sequence) the pair waits, so a split read decodes as a whole one.
    if (available == 2 && !flushing) return 0;
    codes.push_back(ascii::kEscape);
    // Esc Esc is one Esc; Esc before a key that a terminal sends with ESC (an ALT letter,
    // ALT with a cursor key) is not: that is Esc, and then the ALT key, also when the Esc
    // still waited for its letter when the ALT key came.
    const uint8_t after = available >= 3 ? pending_[at + 2] : 0;
    const bool altKeyFollows = after >= 0x20 && after < ascii::kDel;
    return altKeyFollows ? 1 : 2;
  }
  if (next == '/') {
    Extended(codes, kHostKeySearch);
    return 2;
  }
  if (next >= 0x20 && next < ascii::kDel) return 2;  // ALT with a key that has no code here
  codes.push_back(ascii::kEscape);                   // Esc, and then a key of its own
  return 1;
}

size_t KeyDecoder::DecodeHighByte(size_t at, bool flushing, std::vector<uint8_t>& codes) {
  const uint8_t lead = pending_[at];
  const size_t length = Utf8Length(lead);
  const size_t available = pending_.size() - at;
  bool utf8 = length > 0;
  for (size_t k = 1; utf8 && k < length; ++k) {
    if (k >= available) {
      if (!flushing) return 0;
      utf8 = false;
    } else {
      const uint8_t b = pending_[at + k];
      utf8 = k == 1 ? Utf8ValidSecond(lead, b) : Utf8Continuation(b);
    }
  }
  if (utf8) {
    char32_t character = lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) character = character << 6 | (pending_[at + k] & 0x3F);
    uint8_t code = 0;
    if (Cp437FromUnicode(character, code)) {
      codes.push_back(code);
    } else {
      Extended(codes, kKeyWithoutCharacter);
    }
    return length;
  }
  // Not UTF-8: a terminal that sets the eighth bit for ALT (meta).
  const uint8_t low = lead & 0x7F;
  if (IsLetter(low)) AltLetter(codes, low);
  return 1;
}

size_t KeyDecoder::DecodeOne(size_t at, bool flushing, std::vector<uint8_t>& codes) {
  const uint8_t b = pending_[at];
  const bool lineFeedOfEnter = afterCarriageReturn_ && b == ascii::kLf;
  afterCarriageReturn_ = b == ascii::kCr;
  if (lineFeedOfEnter) return 1;
  if (b == ascii::kEscape) return DecodeEscape(at, flushing, codes);
  if (b >= 0x80) return DecodeHighByte(at, flushing, codes);
  if (b == ascii::kDel || b == ascii::kBackspace) {
    codes.push_back(ascii::kBackspace);
  } else if (b == ascii::kLf || b == ascii::kCr) {
    codes.push_back(ascii::kCr);
  } else if (b != 0) {
    codes.push_back(b);
  }
  return 1;
}

void KeyDecoder::DecodeBuffered(bool flushing, std::vector<uint8_t>& codes) {
  size_t at = 0;
  while (at < pending_.size()) {
    const size_t used = DecodeOne(at, flushing, codes);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& codes) {
  pending_.insert(pending_.end(), bytes, bytes + count);
  DecodeBuffered(false, codes);
}

void KeyDecoder::Flush(std::vector<uint8_t>& codes) {
  DecodeBuffered(true, codes);
}

uint64_t KeyDecoder::FlushDelayUs() const {
  const bool loneEscape = pending_.size() == 1 && pending_[0] == ascii::kEscape;
  return loneEscape && escapePrefix_ ? kEscapeByHandUs : kSequenceRestUs;
}

}  // namespace pc
