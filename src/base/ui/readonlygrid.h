#pragma once

class QTableView;

namespace zirp {

// The grids of the program: read-only, whole rows selected one at a time, one line per row,
// columns fitted to the width that can be neither moved nor resized, headers centred.
void setUpReadOnlyGrid(QTableView *view);

} // namespace zirp
