// Command mode: what a typed line gets back, byte for byte.
#include <gtest/gtest.h>

#include "tnc_driver.h"

namespace tnctest {
namespace {

TEST(TncSignOn, StartsWithTheStreamTagAndEndsWithThePrompt) {
  TncDriver tnc;
  EXPECT_EQ(tnc.signOn.substr(0, 6), "|A\r\n\r\n");
  EXPECT_NE(tnc.signOn.find("AX.25 Level 2 Version 2.0\r\n"), std::string::npos);
  EXPECT_EQ(tnc.signOn.substr(tnc.signOn.size() - 6), "\r\ncmd:");
}

struct CommandCase {
  const char* name;
  const char* typed;
  const char* answer;
};
// Test listings show the case by its name.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandAnswers : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandAnswers, AreTheTnc2Texts) {
  TncDriver tnc;
  tnc.Type(GetParam().typed);
  EXPECT_EQ(tnc.Take(), GetParam().answer);
}

const CommandCase kCommandCases[] = {
    {"EmptyLine", "\r", "\r\ncmd:"},
    {"UnknownCommand", "XYZZY\r", "XYZZY\r\n?EH\r\ncmd:"},
    {"SetShowsTheOldValue", "MYCALL N0CALL-15\r",
     "MYCALL N0CALL-15\r\nMYCALL   was NOCALL\r\ncmd:"},
    {"QueryShowsTheValue", "my\r", "my\r\nMYCALL   NOCALL\r\ncmd:"},
    {"LeadingBlanks", "   MYCALL\r", "   MYCALL\r\nMYCALL   NOCALL\r\ncmd:"},
    {"CallTooLong", "MYCALL N0CALLX\r", "MYCALL N0CALLX\r\n?call\r\ncmd:"},
    {"SsidTooHigh", "MYCALL N0CALL-16\r", "MYCALL N0CALL-16\r\n?call\r\ncmd:"},
    {"TwoCalls", "MYCALL A B\r", "MYCALL A B\r\n?too many\r\ncmd:"},
    {"ClockNotSet", "DA\r", "DA\r\n?clock not set\r\ncmd:"},
    {"BadDate", "DAYTIME 9213051407\r", "DAYTIME 9213051407\r\n?bad\r\ncmd:"},
    {"ShortDate", "DAYTIME 92030514\r", "DAYTIME 92030514\r\n?bad\r\ncmd:"},
    {"DaytimeAsTheProgramSetsIt", "DAY  9203051407\rDA\r",
     "DAY  9203051407\r\ncmd:DA\r\n03/05/92  14:07:00\r\ncmd:"},
    {"DaytimeWithSeconds", "DAYTIME 920305140759\rDAY\r",
     "DAYTIME 920305140759\r\ncmd:DAY\r\n03/05/92  14:07:59\r\ncmd:"},
    {"DaytimeEuropean", "DAYUSA OFF\rDA 9203051407\rda\r",
     "DAYUSA OFF\r\nDAYUSA   was ON\r\ncmd:DA 9203051407\r\ncmd:da\r\n05-Mar-92  14:07:00\r\n"
     "cmd:"},
    {"EchoOffSwallowsItsOwnCr", "ECHO OFF\rECHO ON\r",
     "ECHO OFFECHO     was ON\r\ncmd:\r\nECHO     was OFF\r\ncmd:"},
    {"BadOnOff", "ECHO BLAH\r", "ECHO BLAH\r\n?bad\r\ncmd:"},
    {"OutOfRange", "FRACK 99\r", "FRACK 99\r\n?range\r\ncmd:"},
    {"HexNumber", "PACLEN $FF\rP\r",
     "PACLEN $FF\r\nPACLEN   was 128\r\ncmd:P\r\nPACLEN   255\r\ncmd:"},
    {"CharacterValue", "COMMAND $05\r", "COMMAND $05\r\nCOMMAND  was $03\r\ncmd:"},
    {"EightLetterName", "STREAMSW\r", "STREAMSW\r\nSTREAMSW $7C\r\ncmd:"},
    {"ShortestForm", "m\r", "m\r\nMONITOR  ON\r\ncmd:"},
    {"TooShortToKnow", "MA\r", "MA\r\n?EH\r\ncmd:"},
    {"XflowOff", "XFLOW OFF\r", "XFLOW OFF\r\nXFLOW    was ON\r\ncmd:"},
    {"ConmodeAbbreviated", "CONMODE T\r", "CONMODE T\r\nCONMODE  was CONVERSE\r\ncmd:"},
    {"UnprotoWithPath", "UNPROTO CQ VIA N0DIG\rU\r",
     "UNPROTO CQ VIA N0DIG\r\nUNPROTO  was CQ\r\ncmd:U\r\nUNPROTO  CQ VIA N0DIG\r\ncmd:"},
    {"ConnectWithoutCall", "C\r", "C\r\nLink state is: DISCONNECTED\r\ncmd:"},
    {"DisconnectWithoutLink", "D\r", "D\r\nLink state is: DISCONNECTED\r\ncmd:"},
    {"TwoCallsWithoutVia", "C AA BB\r", "C AA BB\r\n?VIA\r\ncmd:"},
    {"ViaWithoutDigipeater", "C N0BOX V\r", "C N0BOX V\r\n?not enough\r\ncmd:"},
    {"NineDigipeaters", "C N0BOX VIA A,B,C,D,E,F,G,H,I\r",
     "C N0BOX VIA A,B,C,D,E,F,G,H,I\r\n?too many\r\ncmd:"},
    {"BadDigipeater", "C N0BOX VIA N0DIG,TOOLONG\r", "C N0BOX VIA N0DIG,TOOLONG\r\n?call\r\ncmd:"},
    {"BackspaceDeletes", "MYX\bCALL\r", "MYX\b \bCALL\r\nMYCALL   NOCALL\r\ncmd:"},
    {"CtrlXCancelsTheLine", "FOO\x18", "FOO\\\r\ncmd:"},
    {"CtrlRShowsTheLineAgain", "MY\x12", "MY\r\nMY"},
    {"CtrlCDoesNothingInCommandMode", "\x03", ""},
    {"LfIsIgnored", "MY\r\n", "MY\r\nMYCALL   NOCALL\r\ncmd:"},
    {"Bit7IsStripped", "M\xD9\r", "MY\r\nMYCALL   NOCALL\r\ncmd:"},
    {"StreamSwitchTagsTheOutput", "|B\r|A\r", "|B\r\n|Bcmd:|A\r\n|Acmd:"},
    {"SwitchCharWithoutStreamLetterIsText", "|Z\r", "|Z\r\n?EH\r\ncmd:"},
};

INSTANTIATE_TEST_SUITE_P(Tnc, CommandAnswers, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TncCommands, DisplayListsEveryParameterInOneColumnLayout) {
  TncDriver tnc;
  tnc.Type("DISPLAY\r");
  std::string listing = tnc.Take();
  EXPECT_NE(listing.find("\r\nMYCALL   NOCALL\r\n"), std::string::npos);
  EXPECT_NE(listing.find("\r\nSTREAMSW $7C\r\n"), std::string::npos);
  EXPECT_NE(listing.find("\r\nMAXFRAME 2\r\n"), std::string::npos);
  EXPECT_NE(listing.find("\r\nUNPROTO  CQ\r\n"), std::string::npos);
}

TEST(TncCommands, StatusListsTenStreamsAndMarksTheCurrentOne) {
  TncDriver tnc;
  tnc.Type("|C\rCS\r");
  std::string status = tnc.Take();
  EXPECT_NE(status.find("\nA stream -    Link state is: DISCONNECTED\r\n"), std::string::npos);
  EXPECT_NE(status.find("\nC stream - IO Link state is: DISCONNECTED\r\n"), std::string::npos);
  EXPECT_NE(status.find("\nJ stream -    Link state is: DISCONNECTED\r\n"), std::string::npos);
}

TEST(TncCommands, ResetRestoresTheFactorySettingsAndSignsOnAgain) {
  TncDriver tnc;
  tnc.Type("MYCALL N0CALL\rECHO OFF\r");
  tnc.Take();
  tnc.Type("RESET\r");
  EXPECT_EQ(tnc.Take(), "\r\n" + tnc.signOn);
  tnc.Type("MY\r");
  EXPECT_EQ(tnc.Take(), "MY\r\nMYCALL   NOCALL\r\ncmd:");
}

}  // namespace
}  // namespace tnctest
