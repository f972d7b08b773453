// The notices shown over the screen, in the order they came; cleared at the machine's
// reset.
#include "platform/machine/host_notice.h"

#include <cstddef>

#include "platform/host_message.h"
#include "platform/machine/machine_internal.h"

namespace pc {

namespace {

struct Notice {
  NoticeKind kind;
  int com;
};

struct Notices {
  std::vector<Notice> keys;
  std::vector<std::string> texts;  // kept beside the keys for the renderer
};

Notices& N() {
  static Notices notices;
  return notices;
}

void ResetNotices() {
  N() = Notices();
}

const bool kResetRegistered = (internal::AddResetHook(&ResetNotices), true);

}  // namespace

void ShowNotice(NoticeKind kind, int com, std::string text) {
  // A notice quotes device names from outside: none of their bytes may act on the terminal.
  text = ShowControls(text);
  Notices& n = N();
  for (size_t i = 0; i < n.keys.size(); ++i) {
    if (n.keys[i].kind == kind && n.keys[i].com == com) {
      n.texts[i] = std::move(text);
      return;
    }
  }
  n.keys.push_back({kind, com});
  n.texts.push_back(std::move(text));
}

void ClearNotice(NoticeKind kind, int com) {
  Notices& n = N();
  for (size_t i = 0; i < n.keys.size(); ++i) {
    if (n.keys[i].kind == kind && n.keys[i].com == com) {
      n.keys.erase(n.keys.begin() + static_cast<std::ptrdiff_t>(i));
      n.texts.erase(n.texts.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

const std::vector<std::string>& NoticeTexts() {
  return N().texts;
}

}  // namespace pc
