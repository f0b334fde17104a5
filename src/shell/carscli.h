#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

namespace zirp::cli {

// `cars` / `cars list` (every car, one a line) and `cars add …` (a new car with the car window's
// checks; without --norm a combustion car or hybrid gets the law's proposal).
QList<QCommandLineOption> carsOptions();
QString carsUsage();
int carsCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err);

// `rates list`, `rates set --from DATE --rate N`, `rates delete --from DATE`: the per-km flat
// rate by period, as the settings window edits it.
QList<QCommandLineOption> ratesOptions();
QString ratesUsage();
int ratesCommand(QCommandLineParser &parser, QTextStream &out, QTextStream &err);

// Whether a `cars` or `rates` command line changes the database (the file is then opened for writing).
bool carsOrRatesWrites(const QString &command, const QStringList &positional);

} // namespace zirp::cli
