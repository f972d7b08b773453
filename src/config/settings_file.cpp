// Placeholder.
#include "config/settings_file.h"
namespace config {
void ReadSettingsFile() {}
void WriteSettingsFile() {}
}  // namespace config
