/*
 * Runs `tracks import` from the command line. It checks the arguments and option values, asks
 * tracks::proposeTrips for trips found in the given GPX files or folders, prints them, and books
 * the taken ones with tracks::bookTrips unless --dry-run is set. The option values override the
 * track settings read from the database's settings file, and the merged settings are checked
 * before any track is read. Usage and value mistakes exit with 2. An unknown car, refused tracks
 * or a failed booking go through fail without an explicit code and book nothing.
 */
#include "shell/trackscli.h"
#include "base/appstate.h"
#include "base/regional.h"
#include "shell/cli.h"
#include "tracks/trackimport.h"
#include "tracks/tracksettings.h"

namespace zirp::cli {

namespace {

// Uses one decimal with digit grouping, as in the track-km column of the proposal table.
QString kmText(double km)
{
    return regional::formatNumber(km, QStringLiteral("#,##0.0")) + QStringLiteral(" km");
}

} // namespace

QList<QCommandLineOption> tracksOptions()
{
    // Builds only the options that take a value; switches such as --dry-run are constructed
    // directly, without a value name.
    auto value = [](const char *name, const QString &description, const QString &valueName) {
        return QCommandLineOption(QStringList{QString::fromLatin1(name)}, description, valueName);
    };
    return {value("car", QStringLiteral("A gépjármű rendszáma."), QStringLiteral("RENDSZÁM")),
            QCommandLineOption(QStringList{QStringLiteral("dry-run")},
                               QStringLiteral("Csak kiírja a javasolt utakat, nem könyvel semmit.")),
            QCommandLineOption(QStringList{QStringLiteral("stored-km")},
                               QStringLiteral("Az úticélok tárolt távolságát könyveli a nyomvonal km-e helyett "
                                              "(ahol van tárolt távolság).")),
            value("stop-minutes",
                  QStringLiteral("Ennyi perc egy helyben állás számít megállónak (1-240; alapértelmezés a beállításokból, 10)."),
                  QStringLiteral("N")),
            value("stop-metres",
                  QStringLiteral("Ekkora sugáron belül maradva áll egy helyben a jármű (10-5000 m; alapértelmezés "
                                 "a beállításokból, 150)."),
                  QStringLiteral("N")),
            value("radius-km",
                  QStringLiteral("Egy megálló akkor az úticél, ha a település legfeljebb ennyi km-re van tőle "
                                 "(0,1-50; alapértelmezés a beállításokból, 3)."),
                  QStringLiteral("N")),
            QCommandLineOption(QStringList{QStringLiteral("add-destinations")},
                               QStringLiteral("Az ismeretlen megállókat új úticélként felveszi a legközelebbi "
                                              "településen, és azokat az utakat is könyveli.")),
            value("start-km",
                  QStringLiteral("A km-óra állása az első nyomvonal indulásakor; minden könyvelt nap végére "
                                 "km-óra állást rögzít."),
                  QStringLiteral("N"))};
}

QString tracksUsage()
{
    return QStringLiteral("tracks import --car RENDSZÁM FÁJL|MAPPA... [--dry-run] [--stored-km] [--stop-minutes N] "
                          "[--stop-metres N] [--radius-km N] [--add-destinations] [--start-km N]");
}

int tracksCommand(QCommandLineParser &p, QTextStream &out, QTextStream &err)
{
    QStringList files = p.positionalArguments();
    // The first positional argument must be the word import; whatever follows it is the list of
    // files or folders handed to proposeTrips.
    if (files.isEmpty() || files.first() != QLatin1String("import"))
        return fail(err, QStringLiteral("A tracks parancs után az import szó és a fájlok következnek: zirpenda-cli %1")
                             .arg(tracksUsage()), 2);
    files.removeFirst();
    if (files.isEmpty())
        return fail(err, QStringLiteral("Adja meg a beolvasandó GPX fájlokat vagy mappát!"), 2);
    const QString plate = p.value(QStringLiteral("car")).trimmed();
    if (plate.isEmpty())
        return fail(err, QStringLiteral("Adja meg a gépjármű rendszámát: --car RENDSZÁM."), 2);

    tracks::TrackSettings settings = tracks::TrackSettings::read(appState().iniPath);
    // ok chains the three parses: once one fails, the later options are not read, and a single
    // message below names all three.
    bool ok = true;
    if (p.isSet(QStringLiteral("stop-minutes")))
        settings.stopMinutes = p.value(QStringLiteral("stop-minutes")).trimmed().toInt(&ok);
    if (ok && p.isSet(QStringLiteral("stop-metres")))
        settings.stopRadiusM = p.value(QStringLiteral("stop-metres")).trimmed().toInt(&ok);
    if (ok && p.isSet(QStringLiteral("radius-km"))) {
        const std::optional<double> km = tracks::parseDecimal(p.value(QStringLiteral("radius-km")));
        ok = km.has_value();
        // value_or(0) only keeps the field set, because a failed parse has already cleared ok.
        settings.matchRadiusKm = km.value_or(0);
    }
    // When every value parsed, settings.problem() judges the merged settings, and its text is
    // shown as it is, with exit code 2.
    if (!ok || !settings.problem().isEmpty())
        return fail(err, ok ? settings.problem() : QStringLiteral("A --stop-minutes és a --stop-metres egész szám, a "
                                                                  "--radius-km szám lehet."), 2);
    std::optional<qint64> startKm;
    if (p.isSet(QStringLiteral("start-km"))) {
        const qint64 km = p.value(QStringLiteral("start-km")).trimmed().toLongLong(&ok);
        // The odometer reading must be a whole number from 0 to 999999. Without the option,
        // startKm stays empty and no starting reading is passed.
        if (!ok || km < 0 || km > 999999)
            return fail(err, QStringLiteral("A --start-km a km-óra állása: 0 és 999 999 közötti egész szám."), 2);
        startKm = km;
    }
    // The car is looked up only after every option has passed, so a usage mistake exits with 2
    // even when the plate is also unknown.
    if (!carExists(plate))
        return fail(err, unknownCarText(plate));

    tracks::TrackImport imp = tracks::proposeTrips(plate, files, settings.options());
    // A refused import prints each refusal on its own line before the closing message, and no trip
    // is listed.
    if (!imp.ok) {
        for (const QString &r : imp.refusals)
            err << r << '\n';
        return fail(err, QStringLiteral("Semmi sem került könyvelésre."));
    }
    const bool addDestinations = p.isSet(QStringLiteral("add-destinations"));
    const bool storedKm = p.isSet(QStringLiteral("stored-km"));
    // Every trip gets the --stored-km choice. --add-destinations adds to the taken trips only
    // those that need a new destination, can be booked and have no conflict. It never clears
    // taken, so trips that proposeTrips already chose stay chosen.
    for (tracks::ProposedTrip &t : imp.trips) {
        t.useStoredKm = storedKm;
        if (addDestinations && t.needsNewDestination() && t.bookable() && !t.conflict)
            t.taken = true;
    }
    for (const tracks::ProposedTrip &t : imp.trips) {
        out << regional::formatDate(t.day) << '\t' << t.fromText() << QStringLiteral(" → ") << t.toText() << '\t'
            << kmText(t.trackKm) << '\t'
            << (t.storedKm >= 0 ? regional::formatInt(t.storedKm) + QStringLiteral(" km") : QStringLiteral("nincs tárolt"))
            << '\t' << t.statusText() << '\n';
    }
    for (const QString &n : imp.notes)
        out << n << '\n';
    // The count is made after the --add-destinations marking, so the dry-run total includes the
    // trips that option would add.
    const int taken = int(std::count_if(imp.trips.begin(), imp.trips.end(), [](const auto &t) { return t.taken; }));
    // The dry run ends here with exit code 0, after the full table and notes are printed, without
    // calling bookTrips.
    if (p.isSet(QStringLiteral("dry-run"))) {
        out << QStringLiteral("Próbafuttatás: %1 út könyvelhető, semmi sem került könyvelésre.").arg(taken) << Qt::endl;
        return 0;
    }
    // The per-km rate from the settings and the optional start reading go along with the
    // proposals. A failure's text is followed by the statement that nothing was booked.
    const tracks::BookResult booked = tracks::bookTrips(imp, {appState().settings.kmforint, startKm});
    if (!booked.ok)
        return fail(err, booked.error + QStringLiteral(" Semmi sem került könyvelésre."));
    // Reports the counts that bookTrips returns: trips, rows written, new destinations and
    // odometer readings.
    out << QStringLiteral("%1 út könyvelve (%2 sor), %3 új úticél, %4 km-óra állás.")
               .arg(booked.trips)
               .arg(booked.rows)
               .arg(booked.destinations)
               .arg(booked.readings)
        << Qt::endl;
    return 0;
}

} // namespace zirp::cli
