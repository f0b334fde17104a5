// A car's drive in a package: carried for a hybrid or an electric car, a combustion car's line
// as it always was, and a line without it read as "Hagyományos".
#include "exchangefixture.h"

#include "base/codepage.h"
#include "base/scramble.h"
#include "data/car.h"
#include "exchange/package.h"

using namespace zirp;
using namespace zirp::exchange;
using namespace zirp::test;

namespace {

// Turns a package back into readable lines. It splits on '\n', drops the last piece (the empty
// text after the final newline), chops the '\r' left at the end of each line, then unscrambles it
// and decodes it from Windows-1250. For example, "a\r\nb\r\n" gives "a" and "b".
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

// Does the reverse of plainLines, so plainLines(scrambled(x)) gives back x. This lets a test edit
// a package's lines as text and then import them again.
QByteArray scrambled(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += scrambleText(codepage::toWindows1250(l)) + "\r\n";
    return out;
}

class PackageDrive : public DbTest {};

} // namespace

TEST_F(PackageDrive, EachDriveGoesThereAndBackAndACombustionCarsLineIsUnchanged)
{
    const struct {
        QString plate;
        Drive drive;
        bool lineNamesTheDrive;
    } cases[] = {
        {"HAG001", Drive::Combustion, false},
        {"HIB001", Drive::PluginHybrid, true},
        {"ELE001", Drive::Electric, true},
    };
    QHash<QString, QByteArray> packages;
    for (const auto &c : cases) {
        // The drive is set afterwards by a separate UPDATE of the hajtas column, keyed by the
        // plate.
        addCar(c.plate, 1, c.drive == Drive::Electric ? 3.0 : 6.5);
        execOrFail(QStringLiteral("UPDATE auto SET hajtas = ? WHERE rsz = ?"), {driveName(c.drive), c.plate});
        addPartner(c.plate, QStringLiteral("Alfa Kft."), 2, 37);
        QByteArray bytes;
        QString err;
        ASSERT_TRUE(packageBytes(c.plate, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), &bytes, &err))
            << err.toStdString();
        // Index 9 is the package's tenth line, the car's INSERT. If there are fewer lines, value()
        // returns an empty string, so the startsWith assertion fails instead of crashing.
        const QString carLine = plainLines(bytes).value(9);
        ASSERT_TRUE(carLine.startsWith(QStringLiteral("INSERT INTO auto"))) << carLine.toStdString();
        // For a combustion car, neither the column nor its value may appear, so the line keeps its
        // earlier form.
        EXPECT_EQ(carLine.contains(QStringLiteral(",hajtas)")), c.lineNamesTheDrive) << carLine.toStdString();
        EXPECT_EQ(carLine.contains(QStringLiteral("'") + driveName(c.drive) + QStringLiteral("')")), c.lineNamesTheDrive);
        packages.insert(c.plate, bytes);
    }
    // A fresh, empty database, so each package is imported with nothing left from the export. The
    // packages survive because they are held in the hash.
    database.reset();
    database = std::make_unique<TestDatabase>();
    for (const auto &c : cases) {
        PackageError err;
        ASSERT_TRUE(importPackageBytes(packages.value(c.plate), &err)) << err.text().toStdString();
        EXPECT_EQ(loadCar(c.plate)->drive, c.drive) << c.plate.toStdString();
    }

    // A line of an older copy has no drive: "Hagyományos"; a drive the program does not know is refused.
    QStringList lines = plainLines(packages.value(QStringLiteral("ELE001")));
    QStringList older = lines;
    older[9].replace(QStringLiteral(",hajtas)"), QStringLiteral(")"));
    older[9].replace(QStringLiteral(",'Tisztán elektromos')"), QStringLiteral(")"));
    PackageError err;
    // This is imported on top of the ELE001 imported above, and the drive drops to Combustion. So
    // an import overwrites the existing car's drive.
    ASSERT_TRUE(importPackageBytes(scrambled(older), &err)) << err.text().toStdString();
    EXPECT_EQ(loadCar(QStringLiteral("ELE001"))->drive, Drive::Combustion);
    QStringList unknown = lines;
    unknown[9].replace(QStringLiteral("'Tisztán elektromos'"), QStringLiteral("'Gőzgép'"));
    EXPECT_FALSE(importPackageBytes(scrambled(unknown), &err));
    EXPECT_EQ(err.line, 10) << err.text().toStdString();
    // Combustion is the value left by the older-line import; the refused package changed nothing.
    EXPECT_EQ(loadCar(QStringLiteral("ELE001"))->drive, Drive::Combustion) << "nothing changed";
}
