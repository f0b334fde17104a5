#pragma once

class QTableView;

namespace zirp {

// The grids of the program: read-only, whole rows selected one at a time, one line per row,
// columns fitted to the width that can be neither moved nor resized, headers centred.
void setUpReadOnlyGrid(QTableView *view);

// Sizes the visible columns to their header and content within the view's width: when all fit,
// the last one takes what is left; when not, the columns wider than their header give way in
// proportion, never below the header's width. Returns the width all columns would want, so a
// grid can ask its window for that much.
int fitColumnsToWidth(QTableView *view);

} // namespace zirp
