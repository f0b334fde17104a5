/*
 * Replays trip generation and partner generation with fixed seeds and compares a SHA-1 of every
 * stored column with a recorded value. Any change in the order of draws or in a stored value fails
 * the comparison. The SeededRuns fixture gives one car and five partners. tableText turns a
 * query's rows into one text, and fingerprint hashes that text.
 */
#include "common/testdb.h"
#include "data/database.h"
#include "generation/generation.h"
#include "generation/partnergen.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// Fixed seeds must give the same rows draw by draw, whatever happens to the code that writes
// them: the fingerprints below were taken from runs of the generators as they were first
// written, and any change in the order of draws or in a stored value shows up here.

using namespace zirp;
using zirp::test::DbTest;

namespace {

const QString kPlate = QStringLiteral("ABC123");

// Every stored column of the rows, in id order, as one text.
QString tableText(const QString &sql)
{
    QStringList lines;
    QSqlQuery q = run(sql, {kPlate});
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        lines << cells.join(u'|');
    }
    return lines.join(u'\n');
}

// Hex SHA-1 of the UTF-8 text; on a mismatch the first 600 characters of the text itself are
// printed, since the hash alone shows nothing.
QString fingerprint(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString tripText()
{
    return tableText(QStringLiteral("SELECT id, rendszam, datum, km, liter, forint, odavissza, partnernev, partnervaros, "
                                    "partnercim, partnerid, korut, korutid, comment FROM utazas WHERE rendszam = ? "
                                    "ORDER BY id"));
}

class SeededRuns : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addCar(kPlate, 1, 7.5, 1);
        // Every priority, a foreign town and a destination whose distance was only found.
        test::addPartner(kPlate, QStringLiteral("Alfa Kft."), 6, 12, 1);
        test::addPartner(kPlate, QStringLiteral("Béta Bt."), 2, 37, 2);
        test::addPartner(kPlate, QStringLiteral("Gamma Zrt."), 3, 85, 3);
        test::addPartner(kPlate, QStringLiteral("Delta Kft."), 4, 0, 4, 230);
        test::addPartner(kPlate, QStringLiteral("Epszilon Kft."), 15, 2500, 5);
    }
};

struct RunCase {
    LimitKind kind;
    PeriodKind period;
    DayChoice days;
    DestinationFilter filter;
    qint64 target;
    quint32 seed;
    int trips;
    const char *fingerprint;
};

TEST_F(SeededRuns, GenerationWritesTheSameRowsForTheSameSeed)
{
    // Each case pairs a limit kind, period, day choice and destination filter with a seed, the
    // number of trips it must book and the hash of its rows.
    const RunCase cases[] = {
        {LimitKind::Money, PeriodKind::Month, DayChoice::AnyDay, DestinationFilter::All, 900000, 20240115, 24,
         "1537ef93c94237dec17f2057d56ceb521e03d3a9"},
        {LimitKind::Kilometres, PeriodKind::Month, DayChoice::WorkingDaysOnly, DestinationFilter::DomesticOnly, 6000, 7,
         38, "5c15c31288b7217e5cd127eb674863706e96a6ab"},
        {LimitKind::Litres, PeriodKind::Week, DayChoice::NonWorkingDaysOnly, DestinationFilter::All, 900, 123456, 39,
         "c3584b105789a27c734c3a176674a245837c79f4"},
    };
    for (const RunCase &c : cases) {
        // Trips are cleared before each case so that each hash covers only that case's rows.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM utazas")));
        GenerationRequest r;
        r.plate = kPlate;
        r.norm = 7.5;
        r.fuelType = 1;
        r.period = c.period;
        r.date = QDate(2024, 3, 13);
        r.dayChoice = c.days;
        r.filter = c.filter;
        r.limitKind = c.kind;
        r.target = c.target;
        r.kmforint = 9;
        r.seed = c.seed;
        const GenerationResult result = runGeneration(r);
        EXPECT_EQ(result.status, GenerationStatus::Finished) << result.message.toStdString();
        const QString text = tripText();
        EXPECT_EQ(result.tripsBooked, c.trips) << "seed " << c.seed;
        EXPECT_EQ(fingerprint(text).toStdString(), c.fingerprint) << "seed " << c.seed << "\n"
                                                                  << text.left(600).toStdString();
    }
}

TEST_F(SeededRuns, PartnerGenerationWritesTheSameRowsForTheSameSeed)
{
    NameTables tables;
    ASSERT_TRUE(NameTables::load(&tables));
    PartnerGenerator gen(tables, 4242u);
    // Home town 1 with a 300 km limit and no progress callback. The fifth argument asks for 120
    // partners instead of the 500 a run writes otherwise.
    const PartnerGenerationResult r = gen.run(kPlate, 1, 300, {}, 120);
    EXPECT_FALSE(r.failed);
    const QString text = tableText(QStringLiteral("SELECT id, rendszam, nev, varos, cim, rendszamtavolsag, "
                                                  "rendszamtavolsag2, prior, comment FROM partner WHERE rendszam = ? "
                                                  "ORDER BY id"));
    EXPECT_EQ(r.generated, 120);
    EXPECT_EQ(fingerprint(text).toStdString(), "2b2f07b0762de866c8e4c1e4d2cd4a7cabaa349f") << text.left(600).toStdString();
}

} // namespace
