/*
 * Tests the export of hand-typed partner distances: which partners make the semicolon-separated
 * list, the fixed head and total lines, the mailto link that carries the list, and the fallback
 * file written beside the database in Windows-1250 with a closing CRLF.
 */
#include "base/codepage.h"
#include "common/testdb.h"
#include "settings/distances.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>

using namespace zirp;
using namespace zirp::test;

namespace {

using DistancesTest = DbTest;

TEST_F(DistancesTest, OnlyTypedDistancesThatDifferFromTheTableAreListed)
{
    addCar(QStringLiteral("ABC123"), 1, 7.5, /*homeTown*/ 1);
    addCar(QStringLiteral("XYZ789"), 1, 7.5, /*homeTown*/ 4);
    addPartner(QStringLiteral("ABC123"), QStringLiteral("Típus szerint"), 2, 125, 1, /*found*/ 121);  // listed
    addPartner(QStringLiteral("ABC123"), QStringLiteral("Egyezik"), 3, 170, 1, 170);                 // same as table
    addPartner(QStringLiteral("ABC123"), QStringLiteral("Nincs beírva"), 4, 0, 1, 230);             // nothing typed
    addPartner(QStringLiteral("ABC123"), QStringLiteral("Helyben"), 1, 5, 1, 0);                    // home town
    addPartner(QStringLiteral("XYZ789"), QStringLiteral("Nincs a táblában"), 5, 88, 1, 0);          // listed
    addPartner(QStringLiteral("NINCS01"), QStringLiteral("Autó nélkül"), 6, 40, 1, 0);              // no car
    // Each row reads: the car's home town; the partner's town; the typed km. ABC123 goes from town
    // 1 to town 2 with 125 typed against 121 in the table, giving "1;2;125". XYZ789 goes from 4 to
    // 5 with 88 typed and no table value, giving "4;5;88". A typed value equal to the table, a
    // value of 0, a partner in the home town and a plate with no car are all left out.
    EXPECT_EQ(typedDistancesText(), QStringLiteral("honnan;hova;km\r\n1;2;125\r\n4;5;88\r\nÖsszesen 2 sor."));
}

TEST_F(DistancesTest, AnEmptyListStillHasItsHeadAndTotal)
{
    // With no partners, the head and the "Összesen 0 sor." total still appear, joined by CRLF and
    // with no line break at the end.
    EXPECT_EQ(typedDistancesText(), QStringLiteral("honnan;hova;km\r\nÖsszesen 0 sor."));
}

TEST_F(DistancesTest, TheMailLinkCarriesSubjectAndBodyPercentEncoded)
{
    const QString body = QStringLiteral("honnan;hova;km\r\n1;2;125\r\nÖsszesen 1 sor.");
    // The subject is a fixed sentence with the version string in parentheses after it.
    const QString subject = distancesMailSubject(QStringLiteral("0.32 build 3"));
    EXPECT_EQ(subject, QStringLiteral("Új távolságadatok. (0.32 build 3)"));
    const QByteArray link = distancesMailLink(QStringLiteral("tavolsag@zirpenda.hu"), subject, body);
    // The UTF-8 bytes of accented letters are percent-encoded, a space becomes %20 rather than
    // '+', and CR LF becomes %0D%0A.
    EXPECT_TRUE(link.startsWith("mailto:tavolsag@zirpenda.hu?subject=%C3%9Aj%20t%C3%A1vols%C3%A1gadatok.%20%280.32"));
    EXPECT_TRUE(link.contains("&body=honnan%3Bhova%3Bkm%0D%0A1%3B2%3B125%0D%0A%C3%96sszesen%201%20sor."));
    // Nothing in the text can add a field of its own: '&', '=' and '?' stay encoded.
    const QByteArray tricky = distancesMailLink(QStringLiteral("a@b.hu"), QStringLiteral("x&cc=c@d.hu"), QStringLiteral("y?z=1"));
    EXPECT_EQ(tricky, QByteArray("mailto:a@b.hu?subject=x%26cc%3Dc%40d.hu&body=y%3Fz%3D1"));
    // Parsing the link strictly and reading subject and body back shows that both come through the
    // encoding unchanged.
    const QUrlQuery q(QUrl::fromEncoded(link, QUrl::StrictMode));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
}

TEST_F(DistancesTest, TheFileFallbackIsWrittenBesideTheDatabase)
{
    const QString path = distancesFilePath(database->dir());
    // The file always has the same name, ujutak.txt, in the database folder.
    EXPECT_EQ(path, database->dir() + QStringLiteral("/ujutak.txt"));
    const QString text = QStringLiteral("honnan;hova;km\r\nÖsszesen 0 sor.");
    QString error;
    ASSERT_TRUE(writeDistancesFile(path, text, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the text plus one CRLF, in Windows-1250 bytes.
    EXPECT_EQ(f.readAll(), codepage::toWindows1250(text + QStringLiteral("\r\n")));
    // The message writes the address in capitals.
    EXPECT_EQ(distancesSavedMessage(QStringLiteral("/prog/ujutak.txt"), QStringLiteral("tavolsag@zirpenda.hu")),
              QStringLiteral("A program az elküldhető távolságadatok listáját lementette a /prog/ujutak.txt file-ba.\n"
                             "Kérem ezt a file-t küldje el a TAVOLSAG@ZIRPENDA.HU címre.\n\nSegítségét előre is köszönöm."));
    // A folder that does not exist: a sentence with the path, not a silent loss.
    EXPECT_FALSE(writeDistancesFile(database->dir() + QStringLiteral("/nincs/ujutak.txt"), text, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("A távolságadatok listáját nem sikerült"))) << error.toStdString();
}

} // namespace
