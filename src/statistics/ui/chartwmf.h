#pragma once
#include "statistics/ui/chartpainter.h"

#include <QByteArray>

namespace zirp::statistics {

// The chart as a placeable Windows metafile: the same painter draws it as vector records
// (polygons, lines, texts in Windows-1250) written through libUEMF. `size` is in pixels at
// 96 dpi. An empty result means libUEMF could not build the file; `error` says why.
QByteArray chartWmf(const ChartData &data, const ChartView &view, const QSizeF &size, QString *error = nullptr);

} // namespace zirp::statistics
