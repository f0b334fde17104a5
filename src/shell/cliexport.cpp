/*
 * Checks the `export` options, loads one car's rows of the chosen kind, and hands them to the
 * writer for the chosen format. The steps run in a fixed order: usage errors (exit code 2) come
 * first, then the car check, then loading, then writing, which all end with fail's default code 1.
 * Success prints the count from table.size() and the file name, then returns 0.
 */
#include "shell/cli.h"

#include "base/appstate.h"
#include "exchange/exportdata.h"
#include "exchange/writers.h"

#include <QDateTime>

// Kept apart from the other commands: the writers bring libxlsxwriter, which only
// zirpenda-cli-full links.
namespace zirp::cli {

int exportCommand(QCommandLineParser &p, QTextStream &output, QTextStream &err)
{
    using namespace exchange;
    const QString plate = p.value(QStringLiteral("car")).trimmed();
    const QString out = p.value(QStringLiteral("out")).trimmed();
    if (plate.isEmpty() || out.isEmpty())
        return fail(err, QStringLiteral("Adja meg a gépjármű rendszámát (--car) és a fájl nevét (--out)."), 2);
    // Command words are matched to export kinds. The word "destinations" selects
    // ExportKind::Partners.
    static const QList<QPair<QString, ExportKind>> kinds = {
        {QStringLiteral("destinations"), ExportKind::Partners}, {QStringLiteral("trips"), ExportKind::Trips},
        {QStringLiteral("refuellings"), ExportKind::Refuellings}, {QStringLiteral("services"), ExportKind::Services},
        {QStringLiteral("vignettes"), ExportKind::Vignettes}, {QStringLiteral("readings"), ExportKind::Readings}};
    const QString kindName = p.value(QStringLiteral("kind")).trimmed();
    // The match is exact after trimming, so "Trips" or a missing --kind falls through to the
    // code-2 message.
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto &k) { return k.first == kindName; });
    if (kind == kinds.end())
        return fail(err, QStringLiteral("A --kind értéke destinations, trips, refuellings, services, vignettes vagy "
                                      "readings lehet."), 2);
    const QString format = p.value(QStringLiteral("format")).trimmed();
    // The format is also matched case-sensitively: "CSV" is rejected with code 2 before any data
    // is read.
    if (!QStringList{QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("xlsx"), QStringLiteral("xml")}
             .contains(format))
        return fail(err, QStringLiteral("A --format értéke csv, html, xlsx vagy xml lehet."), 2);
    // An unknown plate is reported only after all the options are valid, and it returns 1, not 2.
    if (!carExists(plate))
        return fail(err, unknownCarText(plate));
    ExportTable table;
    QString error;
    if (!loadExportTable(kind->second, plate, appState().settings, &table, &error))
        return fail(err, QStringLiteral("Az adatok beolvasása nem sikerült: ") + error);
    ExportResult result;
    if (format == QStringLiteral("csv"))
        result = writeCsv(table, out);
    else if (format == QStringLiteral("html"))
        result = writeHtml(table, out, appState().version, QDateTime::currentDateTime());
    else if (format == QStringLiteral("xlsx"))
        result = writeXlsx(table, out);
    else
        result = writeXml(table, out);
    if (!result.ok)
        return fail(err, result.error);
    output << QStringLiteral("%1 sor kiírva: %2").arg(table.size()).arg(out) << Qt::endl;
    return 0;
}

} // namespace zirp::cli
