// Where the TNC keeps its parameters between runs, as a TNC-2 keeps them in its
// battery-backed RAM: the text of parameter_text.h, read at power-on and at RESTART and
// written whenever it no longer holds what the TNC holds. The built-in TNC on a card of
// the virtual PC keeps it in a file of the station folder; tests keep it in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tnc {

class ParameterStore {
 public:
  enum class Loaded { kText, kNone, kUnreadable };

  virtual ~ParameterStore() = default;
  // The text kept (empty unless kText).
  virtual Loaded Load(std::string& text) = 0;
  // False when the text could not be kept; the store then holds what it held.
  virtual bool Save(std::string_view text) = 0;
  // How the TNC's notices name it.
  virtual const std::string& Name() const = 0;
};

// A host file, replaced whole at every save: a reader finds the old text or the new one,
// never a part.
class ParameterFileStore final : public ParameterStore {
 public:
  explicit ParameterFileStore(std::string path) : path_(std::move(path)) {}
  Loaded Load(std::string& text) override;
  bool Save(std::string_view text) override;
  const std::string& Name() const override { return path_; }

 private:
  std::string path_;
};

// The file in the station folder (the current one) for the built-in TNC on COMn:
// "TNC-COM1.TXT". nullptr for a TNC on no card (com 0), which starts fresh every time.
std::shared_ptr<ParameterStore> StationParameterFile(int com);

}  // namespace tnc
