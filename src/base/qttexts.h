#pragma once

namespace zirp {

// Loads Qt's own Hungarian texts (file dialogs, print preview, standard buttons) from the
// system's Qt translations into the running application. False when they are not installed;
// the program then runs with Qt's English texts.
bool installHungarianQtTexts();

} // namespace zirp
