// The package: its lines, a round trip into another database, and broken packages refused.
#include "exchangefixture.h"

#include "base/codepage.h"
#include "base/longjob.h"
#include "base/scramble.h"
#include "exchange/package.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

using namespace zirp;
using namespace zirp::exchange;
using namespace zirp::test;

namespace {

const QDateTime kMade(QDate(2024, 5, 6), QTime(7, 8, 9));

QByteArray packageOf(const QString &plate)
{
    QByteArray bytes;
    QString err;
    EXPECT_TRUE(packageBytes(plate, kMade, &bytes, &err)) << err.toStdString();
    return bytes;
}

// The unscrambled lines of a package, as text.
QStringList plainLines(const QByteArray &bytes)
{
    QStringList out;
    QList<QByteArray> raw = bytes.split('\n');
    raw.removeLast();
    for (QByteArray l : raw) {
        l.chop(1);
        out.append(codepage::fromWindows1250(unscrambleText(l)));
    }
    return out;
}

QByteArray packageFrom(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += scrambleText(codepage::toWindows1250(l)) + "\r\n";
    return out;
}

// A car's rows as the package carries them, with each trip's destination given by its name,
// town and address and its round trip by the order in which round trips first appear.
QList<QList<QStringList>> carAsCarried(const QString &plate)
{
    QList<QList<QStringList>> all;
    for (const PackageTable &t : packageTables()) {
        QStringList cols;
        for (const PackageColumn &c : t.columns)
            cols.append(c.name == QLatin1String("partnerid")
                            ? QStringLiteral("(SELECT p.nev || '|' || p.varos || '|' || p.cim FROM partner p WHERE "
                                             "p.id = utazas.partnerid AND p.rendszam = utazas.rendszam)")
                            : c.name);
        QList<QStringList> rows = tableRows(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY id").arg(cols.join(u','), t.name, t.plateColumn),
            {plate});
        QHash<QString, int> roundTrips;
        for (QStringList &row : rows) {
            for (int i = 0; i < t.columns.size(); ++i) {
                // A null text travels as an empty one.
                if (t.columns[i].form == ValueForm::Text && !t.columns[i].nullWhenEmpty && row[i] == "<null>")
                    row[i].clear();
                // An empty permit travels as null.
                if (t.columns[i].nullWhenEmpty && row[i].isEmpty())
                    row[i] = QStringLiteral("<null>");
            }
            if (t.name == QLatin1String("utazas") && row[0] != "<null>") {
                if (!roundTrips.contains(row[0]))
                    roundTrips.insert(row[0], int(roundTrips.size()));
                row[0] = QStringLiteral("round trip %1").arg(roundTrips.value(row[0]));
            }
        }
        all.append(rows);
    }
    return all;
}

// With ZIRP_FUZZ_SEEDS_OUT set, written packages are kept there as seeds for the fuzz target.
void keepAsSeed(const QString &name, const QByteArray &bytes)
{
    if (!qEnvironmentVariableIsSet("ZIRP_FUZZ_SEEDS_OUT"))
        return;
    QFile seed(qEnvironmentVariable("ZIRP_FUZZ_SEEDS_OUT") + u'/' + name);
    if (seed.open(QIODevice::WriteOnly))
        seed.write(bytes);
}

class Package_ : public DbTest {};

TEST_F(Package_, ACarWithoutRowsGivesNineHeaderLinesAndItsRecord)
{
    addCar(QStringLiteral("MIN1"));
    const QByteArray bytes = packageOf(QStringLiteral("MIN1"));
    keepAsSeed(QStringLiteral("seed-minimal.izd"), bytes);
    EXPECT_EQ(plainLines(bytes),
              (QStringList{"Exportálás dátuma: 2024.05.06 07:08:09", "Rendszám: MIN1", "Partnerek: 0",
                           "Könyvelt utak: 0", "Autópálya matricák: 0", "Szervizelések: 0", "Tankolások: 0",
                           "Figyelmeztetések: 0", ""}
                   .replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral(";"))
               << QStringLiteral("INSERT INTO auto (rsz,tipus,ccm,uzemanyagtipus,norma,embernev,embervaros,embercim,"
                                 "forgalmi,forgalmierv,zoldk,zoldkerv) VALUES ('MIN1','Opel Astra',1600,1,7.5,"
                                 "'Teszt Elek',1,'Fő utca 1.',null,null,null,null)")));
}

TEST_F(Package_, LinesStayLinesAndAwkwardTextsAreCarriedInTheirOwnForm)
{
    fillExchangeFixture();
    const QByteArray bytes = packageOf(kCar);
    const QStringList lines = plainLines(bytes);
    ASSERT_EQ(lines.size(), 9 + 1 + 2 + 5 + 1 + 1 + 2 + 1);
    // No scrambled byte is a line break: the file has exactly one CR LF per line.
    EXPECT_EQ(bytes.count('\r'), lines.size());
    EXPECT_EQ(bytes.count('\n'), lines.size());
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("'O''Neil Ödön'")));
    EXPECT_TRUE(all.contains(QStringLiteral("'Olajcsere'||char(13,10)||'Szűrőcsere'||char(9)||'tétel <b>'")));
    EXPECT_TRUE(all.contains(QStringLiteral("char(913,952,942,957,945)||' Trade '||char(128663)")));
    EXPECT_TRUE(all.contains(QStringLiteral(",35.5,599.9,21296.45,'SZ-1'")));
    EXPECT_TRUE(all.contains(QStringLiteral("'2024.06.30',True,1)")));
}

TEST_F(Package_, RoundTripIntoAnotherDatabaseKeepsEveryRowAndItsTies)
{
    fillExchangeFixture();
    const QByteArray bytes = packageOf(kCar);
    const QList<QList<QStringList>> before = carAsCarried(kCar);
    keepAsSeed(QStringLiteral("seed-fixture.izd"), bytes);

    // Another copy: other cars own round trips up to 50 and destination ids the package names.
    database.reset();
    database = std::make_unique<TestDatabase>();
    addFuelPrice(1, QStringLiteral("95"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 600);
    addCar(kOther, 1, 6.0, 2);
    for (int i = 0; i < 3; ++i)
        addPartner(kOther, QStringLiteral("Más %1").arg(i), 1, 10);
    addTrip(kOther, QStringLiteral("2024-01-01"), 5, 0.3, 200, 1, QStringLiteral("Más 0"), 1, QString(), "E", 7,
            QString());
    addTrip(kOther, QStringLiteral("2024-01-01"), 5, 0.3, 200, 1, QStringLiteral("Más 0"), 1, QString(), "V", 50,
            QString());
    const QList<QList<QStringList>> otherBefore = carAsCarried(kOther);

    PackageError err;
    ASSERT_TRUE(importPackageBytes(bytes, &err)) << err.text().toStdString();
    EXPECT_EQ(carAsCarried(kCar), before);
    EXPECT_EQ(carAsCarried(kOther), otherBefore);
    // The round trip got a number of its own above every stored one; the trip to a
    // destination that was not in the package is tied to none.
    EXPECT_EQ(tableRows(QStringLiteral("SELECT DISTINCT korutid FROM utazas WHERE rendszam = ? AND korutid IS NOT NULL"),
                        {kCar}),
              QList<QStringList>{{"51"}});
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas u JOIN partner p ON p.id = u.partnerid "
                                       "WHERE u.rendszam = ? AND p.rendszam = ?"),
                        {kCar, kCar}),
              4);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT COUNT(*) FROM utazas WHERE rendszam = ? AND partnerid IS NULL"), {kCar}),
              1);

    // Importing the same package again replaces the car's rows; nothing doubles.
    execOrFail(QStringLiteral("INSERT INTO szerviz (rsz, datum, munka) VALUES (?,?,?)"),
               {kCar, QStringLiteral("2025-01-01"), QStringLiteral("nem volt a csomagban")});
    ASSERT_TRUE(importPackageBytes(bytes, &err)) << err.text().toStdString();
    EXPECT_EQ(carAsCarried(kCar), before);
    EXPECT_EQ(carAsCarried(kOther), otherBefore);
}

TEST_F(Package_, InfoLinesAreTheHeaderLinesWithoutTheirMark)
{
    fillExchangeFixture();
    const QStringList info = packageInfoLines(packageOf(kCar));
    EXPECT_EQ(info.size(), 9);
    EXPECT_EQ(info[1], QStringLiteral("Rendszám: ABC123"));
    EXPECT_EQ(info[3], QStringLiteral("Könyvelt utak: 5"));
    EXPECT_TRUE(packageInfoLines("not a package").isEmpty());
}

// Each broken package is refused before anything changes, naming the line at fault.
struct Broken {
    const char *name;
    std::function<QByteArray(QStringList)> make;
    int line;  // the line named in the message; 0 for the file as a whole
};

QStringList replaced(QStringList lines, int index, const QString &from, const QString &to)
{
    lines[index].replace(from, to);
    return lines;
}

TEST_F(Package_, BrokenPackagesAreRefusedAndChangeNothing)
{
    fillExchangeFixture();
    const QByteArray good = packageOf(kCar);
    const QStringList lines = plainLines(good);
    // Line numbers (1-based): 10 the car, 11-12 destinations, 13-17 trips.
    const QList<Broken> cases = {
        {"empty file", [](QStringList) { return QByteArray(); }, 0},
        {"cut inside a line", [&](QStringList) { return good.left(good.size() - 7); }, 0},
        {"last line missing", [](QStringList l) { l.removeLast(); return packageFrom(l); }, 0},
        {"header only", [](QStringList l) { return packageFrom(l.mid(0, 9)); }, 0},
        {"a line for another table",
         [](QStringList l) {
             l[12] = QStringLiteral("INSERT INTO varos (id,megnevezes) VALUES (99,'X')");
             return packageFrom(l);
         },
         13},
        {"a statement that is not an insert",
         [](QStringList l) { l[12] = QStringLiteral("DELETE FROM utazas"); return packageFrom(l); }, 13},
        {"a second statement after the insert",
         [](QStringList l) { l[12] += QStringLiteral("; DROP TABLE utazas"); return packageFrom(l); }, 13},
        {"another plate", [](QStringList l) { return packageFrom(replaced(l, 10, "'ABC123'", "'OTH999'")); }, 11},
        {"plate of line 2 changed", [](QStringList l) { return packageFrom(replaced(l, 1, "ABC123", "OTH999")); }, 10},
        {"an unknown column", [](QStringList l) { return packageFrom(replaced(l, 10, "prior", "comment")); }, 11},
        {"a column too many", [](QStringList l) { return packageFrom(replaced(l, 10, ",prior)", ",prior,id)")); }, 11},
        {"a text where a number belongs",
         [](QStringList l) { return packageFrom(replaced(l, 10, ",2,'Pet", ",'2','Pet")); }, 11},
        {"a number of the wrong form",
         [](QStringList l) { return packageFrom(replaced(l, 16, ",12,", ",12x,")); }, 17},
        {"a date that is no date",
         [](QStringList l) { return packageFrom(replaced(l, 16, "'2024.03.06'", "'2024.13.45'")); }, 17},
        {"a flag that is no flag", [](QStringList l) { return packageFrom(replaced(l, 16, "False", "0")); }, 17},
        {"an unclosed text", [](QStringList l) { return packageFrom(replaced(l, 16, "'Nincs'", "'Nincs")); }, 17},
        {"a text longer than its column",
         [](QStringList l) { return packageFrom(replaced(l, 16, "'Nincs'", "'" + QString(51, u'x') + "'")); }, 17},
        {"an unknown town", [](QStringList l) { return packageFrom(replaced(l, 10, ",2,'Pet", ",777,'Pet")); }, 11},
        {"a count that does not match",
         [](QStringList l) { return packageFrom(replaced(l, 3, "utak: 5", "utak: 6")); }, 0},
        {"a second car line",
         [](QStringList l) { l.insert(11, l[9]); return packageFrom(l); }, 12},
        {"a header line among the records", [](QStringList l) { l.insert(12, ";x"); return packageFrom(l); }, 13},
        {"a line that is not scrambled",
         [&](QStringList) { return good + codepage::toWindows1250(lines[16]) + "\r\n"; }, -1},
        {"a bare line feed inside a line",
         [&](QStringList) {
             QByteArray b = good;
             b.insert(b.indexOf("\r\n", 200) - 3, '\n');
             return b;
         },
         -1},
    };
    // The car is stored: a refused import must not have deleted a single row of it.
    const auto before = snapshot();
    for (const Broken &c : cases) {
        PackageError err;
        EXPECT_FALSE(importPackageBytes(c.make(lines), &err)) << c.name;
        EXPECT_FALSE(err.message.isEmpty()) << c.name;
        if (c.line >= 0) {
            EXPECT_EQ(err.line, c.line) << c.name << ": " << err.text().toStdString();
        }
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    // The good package itself goes in.
    PackageError err;
    EXPECT_TRUE(importPackageBytes(good, &err)) << err.text().toStdString();
}

TEST_F(Package_, AnImportStoppedHalfWayTakesEverythingBack)
{
    fillExchangeFixture();
    const QByteArray bytes = packageOf(kCar);
    const auto before = snapshot();
    PackageError err;
    LongJob job;
    QStringList shown;
    // The user stops at the first report (the car line, 9 of 21): the car is back as it was.
    job.setListener([&](const JobProgress &p) {
        shown.append(p.text);
        job.cancel();
    });
    EXPECT_FALSE(importPackageBytes(bytes, &err, &job));
    EXPECT_EQ(shown, QStringList{QStringLiteral("Feldolgozott sorok száma: 9/21")});
    EXPECT_EQ(snapshot(), before);
}

// What the program itself could never have stored is refused, naming the line and the column.
TEST_F(Package_, ValuesOutsideTheRulesAreRefusedNamingLineAndColumn)
{
    fillExchangeFixture();
    const QStringList lines = plainLines(packageOf(kCar));
    struct Case {
        const char *name;
        int index;  // 0-based line
        const char *from;
        const char *to;
        const char *column;
    };
    // Line 10 the car, 11 the first destination, 17 the trip of 2024.03.06 (12 km, 0,9 l, 540 Ft).
    const Case cases[] = {
        {"a trip without a date", 16, "'2024.03.06'", "''", "„datum”"},
        {"negative km", 16, ",12,0.9,540,", ",-5,0.9,540,", "„km”"},
        {"litres -1e12", 16, ",0.9,540,", ",-1000000000000,540,", "„liter”"},
        {"forint 1e12", 16, ",0.9,540,", ",0.9,1000000000000,", "„forint”"},
        {"a norm of -7.5", 9, ",7.5,", ",-7.5,", "„norma”"},
        {"a distance of -100", 10, ",120,118,", ",-100,118,", "„rendszamtavolsag”"},
        {"a round-trip mark Z", 12, "'E'", "'Z'", "„korut”"},
    };
    const auto before = snapshot();
    for (const Case &c : cases) {
        const QStringList changed = replaced(lines, c.index, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        ASSERT_NE(changed, lines) << c.name;
        PackageError err;
        EXPECT_FALSE(importPackageBytes(packageFrom(changed), &err)) << c.name;
        EXPECT_EQ(err.line, c.index + 1) << c.name << ": " << err.text().toStdString();
        EXPECT_TRUE(err.text().contains(QString::fromUtf8(c.column))) << c.name << ": " << err.text().toStdString();
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

// The writer reads every row back as its import would: a row it could not read back is named
// (table, row, column) and no file is written.
TEST_F(Package_, RowsTheImportWouldRefuseAreNotWritten)
{
    fillExchangeFixture();
    struct Case {
        const char *name;
        const char *breakIt;
        const char *mendIt;
        const char *says;
    };
    const Case cases[] = {
        {"km 1e18", "UPDATE utazas SET km = 1000000000000000000 WHERE datum = '2024-03-06'",
         "UPDATE utazas SET km = 12 WHERE datum = '2024-03-06'", "utazas tábla 5. sora"},
        {"litres 1e300", "UPDATE utazas SET liter = 1e300 WHERE datum = '2024-03-06'",
         "UPDATE utazas SET liter = 0.9 WHERE datum = '2024-03-06'", "„liter”"},
        {"round-trip mark Z", "UPDATE utazas SET korut = 'Z' WHERE datum = '2024-03-06'",
         "UPDATE utazas SET korut = NULL WHERE datum = '2024-03-06'", "„korut”"},
        {"an unknown town", "UPDATE partner SET varos = 777 WHERE rendszamtavolsag = 15",
         "UPDATE partner SET varos = 1 WHERE rendszamtavolsag = 15", "partner tábla 2. sora"},
        {"a negative odometer", "UPDATE szerviz SET kmoraallas = -3", "UPDATE szerviz SET kmoraallas = 12000",
         "„kmoraallas”"},
    };
    const QString target = database->dir() + QStringLiteral("/auto.izd");
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(QString::fromUtf8(c.breakIt))) << c.name;
        QString err;
        EXPECT_FALSE(writePackage(kCar, target, &err)) << c.name;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << c.name << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(target)) << c.name;
        ASSERT_TRUE(exec(QString::fromUtf8(c.mendIt))) << c.name;
    }
    QString err;
    EXPECT_TRUE(writePackage(kCar, target, &err)) << err.toStdString();
}

TEST_F(Package_, WritingToAnUnwritablePlaceLeavesNoFile)
{
    fillExchangeFixture();
    QString err;
    const QString target = database->dir() + QStringLiteral("/nincs/x.izd");
    EXPECT_FALSE(writePackage(kCar, target, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(writePackage(QStringLiteral("NINCS1"), database->dir() + QStringLiteral("/y.izd"), &err));
    EXPECT_FALSE(QFile::exists(database->dir() + QStringLiteral("/y.izd")));
}

// Inputs that once troubled the reader (found by fuzzing or by hand) stay read by every run.
TEST(PackageReader, KeptInputsAreReadWithoutHarm)
{
    const QDir dir(QStringLiteral(ZIRP_SOURCE_DIR "/tests/exchange/reader_inputs"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        Package p;
        PackageError err;
        const bool ok = parsePackage(f.readAll(), &p, &err);
        // Only the seeds are whole packages; everything else must be refused with a reason.
        if (name.startsWith(QLatin1String("seed")))
            EXPECT_TRUE(ok) << name.toStdString() << ": " << err.text().toStdString();
        else
            EXPECT_TRUE(!ok && !err.message.isEmpty()) << name.toStdString();
    }
}

// A package is read as a stream: a file far larger than any package with the counts its header
// promises is refused at once with its size, and a line longer than any the writer makes is
// refused where it starts, whatever follows it; the database is untouched.
TEST_F(Package_, OversizedFilesAndLinesAreRefusedBeforeTheirRecordsAreRead)
{
    fillExchangeFixture();
    const QByteArray good = packageOf(kCar);
    const QStringList lines = plainLines(good);
    const auto before = snapshot();

    // One valid trip line repeated: 5 trips promised, 20,000 sent.
    QByteArray swollen = good;
    const QByteArray trip = scrambleText(codepage::toWindows1250(lines[16])) + "\r\n";
    for (int i = 0; i < 20000; ++i)
        swollen += trip;
    const QString path = database->dir() + QStringLiteral("/nagy.izd");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(swollen);
    }
    PackageError err;
    EXPECT_FALSE(importPackageFile(path, &err));
    EXPECT_EQ(err.line, 0);
    EXPECT_TRUE(err.message.contains(QString::number(swollen.size()))) << err.text().toStdString();
    EXPECT_EQ(snapshot(), before);

    // A record line of 30,000 characters in the middle of a good file (no larger than the
    // counts allow, longer than any line the writer makes).
    QStringList longLine = lines;
    longLine[12] = QStringLiteral("INSERT INTO utazas (") + QString(30000, u'x');
    EXPECT_FALSE(importPackageBytes(packageFrom(longLine), &err));
    EXPECT_EQ(err.line, 13) << err.text().toStdString();
    EXPECT_EQ(snapshot(), before);

    // The good file itself goes in from its path.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    EXPECT_TRUE(importPackageFile(path, &err)) << err.text().toStdString();
}

} // namespace
