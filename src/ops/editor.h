// ALT-E and ALT-I: the external editor on a chosen file or on the log.
#pragma once

namespace ops {

void EditFile();
void EditLog();

}  // namespace ops
