// Placeholder.
#include "platform/keyboard.h"
namespace pc {
bool KeyPressed() { return false; }
uint8_t ReadKey() { return 0; }
void PushKeys(std::string_view) {}
void PushExtendedKey(uint8_t) {}
size_t KeysWaiting() { return 0; }
void KeyDecoder::Feed(const uint8_t*, size_t, std::vector<uint8_t>&) {}
void KeyDecoder::Flush(std::vector<uint8_t>&) {}
}  // namespace pc
