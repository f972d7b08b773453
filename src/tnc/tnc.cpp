// The TNC's modes, input handling and output; the commands are in commands.cpp.
#include "tnc/tnc.h"

#include "ascii/control_chars.h"

namespace tnc {
namespace {

constexpr uint8_t kCanLine = 0x18;    // Ctrl-X
constexpr uint8_t kRedisplay = 0x12;  // Ctrl-R
constexpr uint8_t kPass = 0x16;       // Ctrl-V
constexpr size_t kMaxCommandLine = 255;
constexpr size_t kHeldLimitBytes = 1024;
constexpr uint64_t kPacTimeUs = 1'000'000;  // transparent data goes out after 1 s quiet
constexpr size_t kMaxPacketBytes = 256;

}  // namespace

Tnc::Tnc(const TncConfig& config, const RadioFactory& makeRadio, uint64_t powerOnUs)
    : config_(config) {
  scheduler_.RunUntil(powerOnUs);
  LoadParameters();
  radio_ = makeRadio(RadioContext{scheduler_, params_, *this});
  ScheduleBeacon();
  SignOn();
}

Tnc::~Tnc() {
  KeepParameters();
}

void Tnc::SetLineFormat(const LineFormat& format) {
  port_.SetCharTimeUs(format.charTimeUs);
  port_.SetDataBits(format.dataBits);
}

void Tnc::Advance(uint64_t nowUs) {
  scheduler_.RunUntil(nowUs);
}

bool Tnc::Poll(uint64_t nowUs, uint8_t& byte) {
  Advance(nowUs);
  if (!port_.Take(nowUs, byte)) return false;
  if (connectsLeftOut_ > 0 && TerminalWaitingBytes() == 0) SayConnectsLeftOut();
  if (terminalFull_ && TerminalWaitingBytes() <= config_.terminalBufferBytes / 2) {
    terminalFull_ = false;
    radio_->TerminalRoom();
  }
  return true;
}

void Tnc::Feed(uint8_t byte, uint64_t nowUs) {
  Advance(nowUs);
  byte &= port_.DataMask();
  if (mode_ == Mode::kTransparent) {
    TransparentByte(byte);
  } else if (params_.On(Param::kXflow) && byte == ascii::kXoff) {
    port_.Stop();
  } else if (params_.On(Param::kXflow) && byte == ascii::kXon) {
    port_.Start();
  } else {
    TypedByte(byte);
  }
  ReleaseHeld();
  UpdateFill();
}

void Tnc::SetBreak(bool on, uint64_t nowUs) {
  Advance(nowUs);
  bool ended = breakOn_ && !on;
  breakOn_ = on;
  if (!ended || mode_ == Mode::kCommand) return;
  FlushEscapeChars();
  SendTransparentData();
  line_.clear();
  EnterMode(Mode::kCommand);
  Emit(inputStream_, "\r", true);
  Prompt();
}

// ---- Output -----------------------------------------------------------------------------

void Tnc::Emit(int stream, std::string_view text, bool autoLf) {
  const int tagChar = params_.Get(Param::kStreamSwitch);
  const bool tagsShown = mode_ != Mode::kTransparent || params_.Get(Param::kUsers) != 1;
  if (stream >= 0 && stream != shownStream_ && tagChar != 0 && tagsShown) {
    const char tag[2] = {static_cast<char>(tagChar), static_cast<char>('A' + stream)};
    port_.Write(std::string_view(tag, 2));
    shownStream_ = stream;
  }
  if (!autoLf || !params_.On(Param::kAutoLf)) {
    port_.Write(text);
    return;
  }
  for (char c : text) {
    port_.Write(std::string_view(&c, 1));
    if (c == '\r') port_.Write("\n");
  }
}

void Tnc::Echo(std::string_view text) {
  if (params_.On(Param::kEcho)) Emit(-1, text, true);
}

bool Tnc::Typing() const {
  return params_.On(Param::kFlow) && mode_ != Mode::kTransparent && !line_.empty();
}

void Tnc::Async(int stream, std::string text, bool autoLf) {
  if (executing_) {
    deferred_.push_back({stream, std::move(text), autoLf});
    return;
  }
  if (Typing()) {
    heldBytes_ += text.size();
    held_.push_back({stream, std::move(text), autoLf});
    if (heldBytes_ > kHeldLimitBytes) FlushHeld();  // the TNC's output buffer is full
    return;
  }
  FlushHeld();
  Emit(stream, text, autoLf);
}

void Tnc::ReleaseHeld() {
  if (!Typing()) FlushHeld();
}

void Tnc::FlushHeld() {
  for (const Chunk& chunk : held_) Emit(chunk.stream, chunk.text, chunk.autoLf);
  held_.clear();
  heldBytes_ = 0;
}

void Tnc::Prompt() {
  Emit(inputStream_, "cmd:", false);
}

void Tnc::SignOn() {
  shownStream_ = -1;
  std::string notice = std::exchange(memoryNotice_, std::string());
  if (!notice.empty()) notice += "\r";
  Emit(inputStream_,
       "\r\r" + config_.product + "\rAX.25 Level 2 Version 2.0\r" + config_.release + "\r" + notice,
       true);
  Prompt();
}

// ---- Typed input (command and converse mode) -----------------------------------------------

int Tnc::StreamOfLetter(uint8_t byte) const {
  int letter = byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte;
  return letter >= 'A' && letter < 'A' + kStreams ? letter - 'A' : -1;
}

void Tnc::TypedByte(uint8_t byte) {
  const int switchChar = params_.Get(Param::kStreamSwitch);
  if (passNext_) {
    passNext_ = false;
    AddChar(byte);
    return;
  }
  if (streamSwitchPending_) {
    streamSwitchPending_ = false;
    int stream = StreamOfLetter(byte);
    if (stream >= 0) {
      Echo(std::string(1, static_cast<char>(byte)));
      SwitchInputStream(stream);
      return;
    }
    line_ += static_cast<char>(switchChar);  // no stream letter: the switch char was text
  }
  const uint8_t deleteChar = params_.On(Param::kDelete) ? ascii::kDel : ascii::kBackspace;
  if (byte == kPass) {
    passNext_ = true;
  } else if (switchChar != 0 && byte == switchChar) {
    streamSwitchPending_ = true;
    Echo(std::string(1, static_cast<char>(byte)));
  } else if (byte == ascii::kCr) {
    EndOfLine();
  } else if (byte == ascii::kLf) {
    // Terminals that end lines with CR LF: the LF means nothing here.
  } else if (byte == deleteChar) {
    DeleteChar();
  } else if (byte == kCanLine) {
    CancelLine();
  } else if (byte == kRedisplay) {
    Echo("\r" + line_);
  } else if (byte == params_.Get(Param::kCommand)) {
    CommandChar();
  } else {
    AddChar(byte);
  }
}

void Tnc::AddChar(uint8_t byte) {
  if (mode_ == Mode::kCommand) {
    byte &= 0x7F;
    if (byte < ascii::kBlank || byte == ascii::kDel || line_.size() >= kMaxCommandLine) return;
  } else {
    if (!params_.On(Param::kEightBitConv)) byte &= 0x7F;
    if (BufferedBytes() >= config_.bufferBytes) return;  // a full buffer loses what comes
  }
  line_ += static_cast<char>(byte);
  Echo(std::string(1, static_cast<char>(byte)));
  if (mode_ == Mode::kConverse && line_.size() >= PacketBytes()) {
    SendData(std::exchange(line_, std::string()));
  }
}

// PACLEN 0 stands for the largest packet.
size_t Tnc::PacketBytes() const {
  const int pacLen = params_.Get(Param::kPacLen);
  return pacLen == 0 ? kMaxPacketBytes : static_cast<size_t>(pacLen);
}

void Tnc::EndOfLine() {
  std::string line = std::exchange(line_, std::string());
  if (mode_ == Mode::kCommand) {
    RunCommandLine(line);
    return;
  }
  Echo("\r");
  SendData(line + "\r");
}

void Tnc::DeleteChar() {
  if (line_.empty()) return;
  line_.pop_back();
  Echo("\b \b");
}

void Tnc::CancelLine() {
  line_.clear();
  Echo("\\\r");
  if (mode_ == Mode::kCommand) Prompt();
}

void Tnc::CommandChar() {
  if (mode_ == Mode::kCommand) return;
  if (!line_.empty()) {
    SendData(std::exchange(line_, std::string()));
    Emit(inputStream_, "\r", true);
  }
  EnterMode(Mode::kCommand);
  Prompt();
}

void Tnc::SwitchInputStream(int stream) {
  if (mode_ == Mode::kConverse && !line_.empty()) SendData(std::exchange(line_, std::string()));
  inputStream_ = stream;
}

void Tnc::SendData(const std::string& text) {
  switch (radio_->State(inputStream_)) {
    case LinkState::kConnecting:
    case LinkState::kConnected:
      radio_->Send(inputStream_, text);
      break;
    case LinkState::kDisconnected:
      if (!params_.CallSet()) return HeldSilent();
      radio_->SendUnproto(text);
      break;
    case LinkState::kDisconnecting:
      break;
  }
}

void Tnc::EnterMode(Mode mode) {
  mode_ = mode;
  escapeCount_ = 0;
  passNext_ = false;
  streamSwitchPending_ = false;
}

// ---- Transparent mode --------------------------------------------------------------------

void Tnc::TransparentByte(uint8_t byte) {
  const uint64_t nowUs = scheduler_.NowUs();
  const uint64_t cmdTimeUs = uint64_t(params_.Get(Param::kCmdTime)) * 1'000'000;
  const uint64_t quietUs = nowUs - lastInputUs_;
  const bool escapeChar = cmdTimeUs > 0 && byte == params_.Get(Param::kCommand);
  const bool inTime = escapeCount_ == 0 ? quietUs >= cmdTimeUs : quietUs < cmdTimeUs;
  lastInputUs_ = nowUs;
  ++inputSeq_;
  if (escapeChar && inTime && escapeCount_ < 3) {
    ++escapeCount_;
    scheduler_.At(nowUs + cmdTimeUs, [this, seq = inputSeq_] { TransparentQuiet(seq); });
    return;
  }
  FlushEscapeChars();
  if (BufferedBytes() >= config_.bufferBytes) return;
  transparentData_ += static_cast<char>(byte);
  if (transparentData_.size() >= PacketBytes()) {
    SendData(std::exchange(transparentData_, std::string()));
  } else {
    scheduler_.At(nowUs + kPacTimeUs, [this, seq = inputSeq_] { TransparentQuiet(seq); });
  }
}

void Tnc::SendTransparentData() {
  if (!transparentData_.empty()) SendData(std::exchange(transparentData_, std::string()));
}

void Tnc::FlushEscapeChars() {
  transparentData_.append(static_cast<size_t>(escapeCount_),
                          static_cast<char>(params_.Get(Param::kCommand)));
  escapeCount_ = 0;
}

// The terminal has been quiet since the input numbered inputSeq: the escape completes, or
// the data typed so far goes out.
void Tnc::TransparentQuiet(uint64_t inputSeq) {
  if (inputSeq != inputSeq_ || mode_ != Mode::kTransparent) return;
  if (escapeCount_ == 3) {
    escapeCount_ = 0;
    SendTransparentData();
    EnterMode(Mode::kCommand);
    Prompt();
    return;
  }
  FlushEscapeChars();
  SendTransparentData();
  UpdateFill();
}

// ---- Flow control of the terminal's input ------------------------------------------------

// What waits to go on the air. The frames of a version 2.2 window (up to 32) that are out
// count as on the air, so that the buffer holds as much unsent text as a TNC-2's does.
size_t Tnc::BufferedBytes() const {
  return radio_->PendingBytes() - radio_->ExtendedWindowBytes() +
         (mode_ == Mode::kCommand ? 0 : line_.size()) + transparentData_.size();
}

void Tnc::UpdateFill() {
  bool software = params_.On(Param::kXflow) && mode_ != Mode::kTransparent;
  port_.ReportFill(BufferedBytes(), config_.bufferBytes, software);
}

// ---- Beacons ------------------------------------------------------------------------------

// BEACON EVERY n: BTEXT at once and then every n x 10 s. BEACON AFTER n: once, when the
// channel has been quiet for n x 10 s (every frame heard starts the wait again).
void Tnc::StartBeacon() {
  if (params_.beaconTens != 0 && !params_.beaconAfter) SendBeacon();
  ScheduleBeacon();
}

void Tnc::ScheduleBeacon() {
  scheduler_.Cancel(beaconId_);
  beaconId_ = 0;
  if (params_.beaconTens == 0) return;
  const uint64_t periodUs = uint64_t(params_.beaconTens) * 10'000'000;
  beaconId_ = scheduler_.At(scheduler_.NowUs() + periodUs, [this] {
    beaconId_ = 0;
    SendBeacon();
    if (!params_.beaconAfter) ScheduleBeacon();
  });
}

// The beacon's text ends in CR, as a line typed in converse mode does.
void Tnc::SendBeacon() {
  if (params_.btext.empty()) return;
  if (!params_.CallSet()) return HeldSilent();
  radio_->SendUnproto(params_.btext + "\r");
}

void Tnc::ChannelActive() {
  if (params_.beaconAfter) ScheduleBeacon();
}

}  // namespace tnc
