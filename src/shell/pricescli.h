#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

namespace zirp::cli {

// `prices list [--fuel NAME] [--year YYYY]`, `prices import FILE [--replace]` and
// `prices update [--year YYYY]... [--replace]`: the price window's listing and "Beolvasás..."
// without a window, and the update from NAV's yearly pages.
QList<QCommandLineOption> pricesOptions();
QString pricesUsage();
int pricesCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err);

} // namespace zirp::cli
