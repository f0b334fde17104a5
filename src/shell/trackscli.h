#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

namespace zirp::cli {

// `tracks import --car PLATE FILE... [--dry-run] [--stored-km] [--stop-minutes N]
// [--stop-metres N] [--radius-km N] [--add-destinations] [--start-km N]`: GPS tracks read and
// booked as the trips they were, without a window.
QList<QCommandLineOption> tracksOptions();
QString tracksUsage();
int tracksCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err);

} // namespace zirp::cli
