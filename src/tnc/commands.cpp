// The TNC's commands: the table of names with their shortest abbreviations, and what each
// command answers. An answer names the command in an 8-column field and a blank
// ("MYCALL   N0CALL", "ECHO     was ON"); errors are the TNC-2's short texts.
#include "tnc/command_words.h"
#include "tnc/tnc.h"

namespace tnc {
namespace {

enum class Action {
  kParameter,
  kBeacon,
  kBtext,
  kConnect,
  kConverse,
  kCstatus,
  kDaytime,
  kDisconnect,
  kDisplay,
  kMyCall,
  kReset,
  kRestart,
  kTrans,
  kUnproto
};

struct Command {
  const char* name;  // upper case; answers show its first eight letters
  int minLength;
  Action action;
  Param param = Param::kCount;
};

// Alphabetical, as DISPLAY lists them; an abbreviation means the first entry it fits.
constexpr Command kCommands[] = {
    {"8BITCONV", 1, Action::kParameter, Param::kEightBitConv},
    {"AUTOLF", 2, Action::kParameter, Param::kAutoLf},
    {"AXVERSION", 2, Action::kParameter, Param::kAxVersion},
    {"BEACON", 1, Action::kBeacon},
    {"BTEXT", 2, Action::kBtext},
    {"CHECK", 2, Action::kParameter, Param::kCheck},
    {"CMDTIME", 3, Action::kParameter, Param::kCmdTime},
    {"COMMAND", 3, Action::kParameter, Param::kCommand},
    {"CONMODE", 4, Action::kParameter, Param::kConMode},
    {"CONNECT", 1, Action::kConnect},
    {"CONOK", 4, Action::kParameter, Param::kConOk},
    {"CONVERSE", 4, Action::kConverse},
    {"CSTATUS", 2, Action::kCstatus},
    {"DAYTIME", 2, Action::kDaytime},
    {"DAYUSA", 4, Action::kParameter, Param::kDayUsa},
    {"DELETE", 3, Action::kParameter, Param::kDelete},
    {"DIGIPEAT", 3, Action::kParameter, Param::kDigipeat},
    {"DISCONNECT", 1, Action::kDisconnect},
    {"DISPLAY", 4, Action::kDisplay},
    {"ECHO", 1, Action::kParameter, Param::kEcho},
    {"EMAXFRAME", 2, Action::kParameter, Param::kEMaxFrame},
    {"FLOW", 2, Action::kParameter, Param::kFlow},
    {"FRACK", 2, Action::kParameter, Param::kFrack},
    {"FULLDUP", 2, Action::kParameter, Param::kFullDup},
    {"HBAUD", 2, Action::kParameter, Param::kHBaud},
    {"HEADERLN", 2, Action::kParameter, Param::kHeaderLn},
    {"K", 1, Action::kConverse},
    {"MALL", 3, Action::kParameter, Param::kMall},
    {"MAXFRAME", 3, Action::kParameter, Param::kMaxFrame},
    {"MCOM", 4, Action::kParameter, Param::kMcom},
    {"MCON", 4, Action::kParameter, Param::kMcon},
    {"MONITOR", 1, Action::kParameter, Param::kMonitor},
    {"MRPT", 2, Action::kParameter, Param::kMrpt},
    {"MSTAMP", 2, Action::kParameter, Param::kMstamp},
    {"MYCALL", 2, Action::kMyCall},
    {"NEWMODE", 2, Action::kParameter, Param::kNewMode},
    {"PACLEN", 1, Action::kParameter, Param::kPacLen},
    {"PERSIST", 2, Action::kParameter, Param::kPersist},
    {"RESET", 5, Action::kReset},
    {"RESTART", 7, Action::kRestart},
    {"RESPTIME", 3, Action::kParameter, Param::kRespTime},
    {"RETRY", 3, Action::kParameter, Param::kRetry},
    {"SLOTTIME", 2, Action::kParameter, Param::kSlotTime},
    {"STREAMSWITCH", 7, Action::kParameter, Param::kStreamSwitch},
    {"TRANS", 1, Action::kTrans},
    {"TXDELAY", 2, Action::kParameter, Param::kTxDelay},
    {"UNPROTO", 1, Action::kUnproto},
    {"USERS", 2, Action::kParameter, Param::kUsers},
    {"XFLOW", 1, Action::kParameter, Param::kXflow},
};

const Command* Lookup(const std::string& word) {
  for (const Command& command : kCommands) {
    std::string_view name = command.name;
    if (static_cast<int>(word.size()) >= command.minLength && word.size() <= name.size() &&
        name.substr(0, word.size()) == word) {
      return &command;
    }
  }
  return nullptr;
}

// The command's name in its 8-column field and one blank.
std::string Label(const char* name) {
  std::string label = std::string(name).substr(0, 8);
  label.resize(9, ' ');
  return label;
}

const char* ValueErrorText(ValueError error) {
  switch (error) {
    case ValueError::kBad:
      return "?bad\r";
    case ValueError::kRange:
      return "?range\r";
    case ValueError::kTooMany:
      return "?too many\r";
    case ValueError::kNotEnough:
      return "?not enough\r";
    case ValueError::kTooLong:
      return "?too long\r";
    case ValueError::kNone:
      break;
  }
  return "";
}

const char* PathErrorText(PathError error) {
  switch (error) {
    case PathError::kCall:
      return "?call\r";
    case PathError::kVia:
      return "?VIA\r";
    case PathError::kTooMany:
      return "?too many\r";
    case PathError::kNotEnough:
      return "?not enough\r";
    case PathError::kNone:
      break;
  }
  return "";
}

}  // namespace

void Tnc::RunCommandLine(const std::string& line) {
  std::string word;
  std::string args;
  SplitCommand(Trim(line), word, args);

  CommandResult result;
  if (!word.empty()) {
    executing_ = true;
    bool known = false;
    result = Execute(word, args, known);
    if (!known) result = {"?EH\r", true};
    KeepParameters();
    executing_ = false;
  }
  Echo("\r");  // after the command: ECHO OFF swallows the CR that ends it
  if (!result.text.empty()) Emit(inputStream_, result.text, true);
  std::vector<Chunk> deferred = std::move(deferred_);
  deferred_.clear();
  for (Chunk& chunk : deferred) Async(chunk.stream, std::move(chunk.text), chunk.autoLf);
  if (result.signOn) SignOn();
  if (result.prompt && mode_ == Mode::kCommand) Prompt();
}

Tnc::CommandResult Tnc::Execute(const std::string& word, const std::string& args, bool& known) {
  const Command* command = Lookup(word);
  known = command != nullptr;
  if (!command) return {};
  switch (command->action) {
    case Action::kParameter:
      return ParameterCommand(command->param, args);
    case Action::kBeacon:
      return BeaconCommand(args);
    case Action::kBtext:
      return BtextCommand(args);
    case Action::kConnect:
      return ConnectCommand(args);
    case Action::kConverse:
      EnterMode(Mode::kConverse);
      return {"", false};
    case Action::kCstatus:
      return StatusCommand();
    case Action::kDaytime:
      return DaytimeCommand(args);
    case Action::kDisconnect:
      return DisconnectCommand(args);
    case Action::kDisplay:
      return DisplayCommand();
    case Action::kMyCall:
      return MyCallCommand(args);
    case Action::kReset:
      return RestartCommand(true);
    case Action::kRestart:
      return RestartCommand(false);
    case Action::kTrans:
      EnterMode(Mode::kTransparent);
      lastInputUs_ = scheduler_.NowUs();
      return {"", false};
    case Action::kUnproto:
      return UnprotoCommand(args);
  }
  return {};
}

Tnc::CommandResult Tnc::ParameterCommand(Param param, const std::string& args) {
  const ParamInfo& info = InfoOf(param);
  std::string label = Label(info.name);
  int old = params_.Get(param);
  if (args.empty()) return {label + FormatValue(info, old) + "\r"};
  int value = 0;
  ValueError error = ParseValue(info, args, value);
  if (error != ValueError::kNone) return {ValueErrorText(error)};
  params_.Set(param, value);
  radio_->ParameterSet(param);
  if (param == Param::kXflow && value == 0) port_.Start();  // no more software flow
  return {label + "was " + FormatValue(info, old) + "\r"};
}

Tnc::CommandResult Tnc::MyCallCommand(const std::string& args) {
  std::string label = Label("MYCALL");
  if (args.empty()) return {label + params_.myCall.Text() + "\r"};
  if (args.find(' ') != std::string::npos) return {"?too many\r"};
  std::optional<Callsign> call = ParseCallsign(args);
  if (!call) return {"?call\r"};
  for (int stream = 0; stream < kStreams; ++stream) {
    if (radio_->State(stream) != LinkState::kDisconnected) return {"?not while connected\r"};
  }
  std::string old = params_.myCall.Text();
  params_.myCall = *call;
  silenceSaid_ = false;
  return {label + "was " + old + "\r"};
}

Tnc::CommandResult Tnc::UnprotoCommand(const std::string& args) {
  std::string label = Label("UNPROTO");
  if (args.empty()) return {label + params_.unproto.Text() + "\r"};
  Path path;
  PathError error = ParsePath(args, path);
  if (error != PathError::kNone) return {PathErrorText(error)};
  std::string old = params_.unproto.Text();
  params_.unproto = path;
  return {label + "was " + old + "\r"};
}

std::string Tnc::BeaconText() const {
  return FormatBeacon(params_.beaconAfter, params_.beaconTens);
}

Tnc::CommandResult Tnc::BeaconCommand(const std::string& args) {
  std::string label = Label("BEACON");
  if (args.empty()) return {label + BeaconText() + "\r"};
  std::string old = BeaconText();
  ValueError error = ParseBeacon(args, params_.beaconAfter, params_.beaconTens);
  if (error != ValueError::kNone) return {ValueErrorText(error)};
  StartBeacon();
  return {label + "was " + old + "\r"};
}

Tnc::CommandResult Tnc::BtextCommand(const std::string& args) {
  std::string label = Label("BTEXT");
  if (args.empty()) return {label + params_.btext + "\r"};
  std::string old = params_.btext;
  ValueError error = ParseBtext(args, params_.btext);
  if (error != ValueError::kNone) return {ValueErrorText(error)};
  return {label + "was " + old + "\r"};
}

Tnc::CommandResult Tnc::DaytimeCommand(const std::string& args) {
  if (args.empty()) {
    if (!clock_.IsSet()) return {"?clock not set\r"};
    return {clock_.Format(scheduler_.NowUs(), params_.On(Param::kDayUsa)) + "\r"};
  }
  if (args.find(' ') != std::string::npos) return {"?too many\r"};
  if (!clock_.Set(args, scheduler_.NowUs())) return {"?bad\r"};
  return {};
}

std::string Tnc::LinkStateText(int stream) const {
  switch (radio_->State(stream)) {
    case LinkState::kDisconnected:
      return "DISCONNECTED";
    case LinkState::kConnecting:
      return "CONNECT in progress";
    case LinkState::kConnected:
      return "CONNECTED to " + radio_->Peer(stream).Text();
    case LinkState::kDisconnecting:
      return "DISCONNECT in progress";
  }
  return {};
}

// The prompt follows at once: what becomes of the attempt is told when it happens.
Tnc::CommandResult Tnc::ConnectCommand(const std::string& args) {
  const bool streamFree = radio_->State(inputStream_) == LinkState::kDisconnected;
  if (args.empty()) return {"Link state is: " + LinkStateText(inputStream_) + "\r"};
  Path path;
  PathError error = ParsePath(args, path);
  if (error != PathError::kNone) return {PathErrorText(error)};
  if (radio_->ConnectedTo(path.to)) {
    return {"?already connected (or attempting connection) to that station\r"};
  }
  if (!streamFree) return {"Link state is: " + LinkStateText(inputStream_) + "\r"};
  if (!params_.CallSet()) return {SilentText()};
  radio_->Connect(inputStream_, path);
  if (!params_.On(Param::kNewMode)) return {};
  bool trans = params_.Get(Param::kConMode) == kConModeTrans;
  EnterMode(trans ? Mode::kTransparent : Mode::kConverse);
  return {"", false};
}

Tnc::CommandResult Tnc::DisconnectCommand(const std::string& args) {
  if (!args.empty()) return {"?too many\r"};
  if (radio_->State(inputStream_) == LinkState::kDisconnected) {
    return {"Link state is: DISCONNECTED\r"};
  }
  radio_->Disconnect(inputStream_);
  return {};
}

Tnc::CommandResult Tnc::StatusCommand() {
  std::string text;
  for (int stream = 0; stream < kStreams; ++stream) {
    text += static_cast<char>('A' + stream);
    text += " stream - ";
    text += stream == inputStream_ ? 'I' : ' ';
    text += stream == shownStream_ ? 'O' : ' ';
    text += " Link state is: " + LinkStateText(stream) + "\r";
  }
  return {text};
}

Tnc::CommandResult Tnc::DisplayCommand() {
  std::string text;
  for (const Command& command : kCommands) {
    if (command.action == Action::kParameter) {
      text += Label(command.name) + FormatValue(InfoOf(command.param), params_.Get(command.param)) +
              "\r";
    } else if (command.action == Action::kMyCall) {
      text += Label(command.name) + params_.myCall.Text() + "\r";
    } else if (command.action == Action::kUnproto) {
      text += Label(command.name) + params_.unproto.Text() + "\r";
    } else if (command.action == Action::kBeacon) {
      text += Label(command.name) + BeaconText() + "\r";
    } else if (command.action == Action::kBtext) {
      text += Label(command.name) + params_.btext + "\r";
    }
  }
  // The links that are up, each with the AX.25 version it speaks.
  for (int stream = 0; stream < kStreams; ++stream) {
    const std::string version = radio_->LinkVersion(stream);
    if (version.empty()) continue;
    text += Label((std::string("LINK ") + char('A' + stream)).c_str()) + LinkStateText(stream) +
            " (AX.25 " + version + ")\r";
  }
  return {text};
}

Tnc::CommandResult Tnc::RestartCommand(bool factoryDefaults) {
  radio_->DropAll();
  if (factoryDefaults) {
    params_.SetFactoryDefaults();
    radio_->ParametersReset();
  } else if (config_.memory) {
    LoadParameters();  // as after a power cut
    radio_->ParametersReset();
  }
  StartBeacon();
  line_.clear();
  held_.clear();
  heldBytes_ = 0;
  deferred_.clear();
  connectsLeftOut_ = 0;
  silenceSaid_ = false;
  transparentData_.clear();
  EnterMode(Mode::kCommand);
  inputStream_ = 0;
  port_.Start();
  return {"", false, true};
}

}  // namespace tnc
