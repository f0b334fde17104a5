#include "base/settings.h"
#include "base/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zirp::Settings;

namespace {
QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.path() + "/zirpenda.ini";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}
} // namespace

TEST(SettingsFile, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    const Settings s = Settings::read(dir.path() + "/none.ini");
    EXPECT_EQ(s.kmforint, 9);
    EXPECT_EQ(s.money, "Forint");
    EXPECT_EQ(s.shortmoney, "Ft");
    EXPECT_TRUE(s.printpartner && s.printliter && s.printkm && s.printforint && s.printcommentutazas
                && s.printcommentpartner);
    EXPECT_FALSE(s.idezet);
    EXPECT_FALSE(s.csokk_fejlec);
    EXPECT_FALSE(Settings::readIdezet(dir.path() + "/none.ini"));
}

TEST(SettingsFile, ValuesAreReadAsIntegersWithDefaultsForMalformedOnes)
{
    struct Case {
        const char *line;
        int kmforint;
        bool printkm;
        bool idezet;
    };
    const Case cases[] = {
        {"kmforint=abc", 9, true, false},
        {"kmforint=12", 12, true, false},
        {"printkm=2", 9, true, false},
        {"printkm=0", 9, false, false},
        {"printkm=igen", 9, true, false},
        {"idezet=1", 9, true, true},
        {"idezet=-1", 9, true, true},
        {"idezet=x", 9, true, false},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeIni(dir, QByteArray("[CONFIG]\r\n") + c.line + "\r\n");
        const Settings s = Settings::read(path);
        EXPECT_EQ(s.kmforint, c.kmforint) << c.line;
        EXPECT_EQ(s.printkm, c.printkm) << c.line;
        EXPECT_EQ(s.idezet, c.idezet) << c.line;
        EXPECT_EQ(Settings::readIdezet(path), c.idezet) << c.line;
    }
}

TEST(SettingsFile, OtherSectionsAreNotRead)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[OTHER]\r\nkmforint=5\r\n[CONFIG]\r\nmoney=Euro\r\n");
    const Settings s = Settings::read(path);
    EXPECT_EQ(s.kmforint, 9);
    EXPECT_EQ(s.money, "Euro");
}

TEST(SettingsFile, WriteProducesAllKeysInOrderAndKeepsForeignLines)
{
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[OTHER]\r\nfoo=bar\r\n[CONFIG]\r\nextra=7\r\nkmforint=3\r\n");
    Settings s = Settings::read(path);
    s.money = "Forint ő";
    s.printkm = false;
    ASSERT_TRUE(s.write(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = zirp::codepage::fromWindows1250(f.readAll());
    EXPECT_TRUE(text.contains("[OTHER]\r\nfoo=bar\r\n"));
    EXPECT_TRUE(text.contains("extra=7"));
    const QStringList keys{"kmforint=3", "money=Forint ő", "shortmoney=Ft", "printpartner=1", "printliter=1",
                           "printkm=0", "printforint=1", "printcommentutazas=1", "printcommentpartner=1",
                           "idezet=0", "csokk_fejlec=0"};
    int last = -1;
    for (const QString &k : keys) {
        const int at = text.indexOf(k + "\r\n");
        EXPECT_GT(at, last) << k.toStdString();
        last = at;
    }
    EXPECT_EQ(text.count("kmforint="), 1);
    const Settings back = Settings::read(path);
    EXPECT_EQ(back.money, "Forint ő");
    EXPECT_FALSE(back.printkm);
}

TEST(SettingsFile, DeletedFileIsWrittenWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/zirpenda.ini";
    ASSERT_TRUE(Settings{}.write(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[CONFIG]\r\nkmforint=9\r\nmoney=Forint\r\nshortmoney=Ft\r\nprintpartner=1\r\n"
                                      "printliter=1\r\nprintkm=1\r\nprintforint=1\r\nprintcommentutazas=1\r\n"
                                      "printcommentpartner=1\r\nidezet=0\r\ncsokk_fejlec=0\r\n"));
}

TEST(SettingsFile, UnwritableFolderFailsQuietly)
{
    EXPECT_FALSE(Settings{}.write("/nonexistent-folder/zirpenda.ini"));
}

TEST(SettingsFile, PathIsTheProgramWithIni)
{
    EXPECT_EQ(zirp::settingsPathFor("/opt/z/zirpenda"), "/opt/z/zirpenda.ini");
    EXPECT_EQ(zirp::settingsPathFor("/opt/z/zirpenda.exe"), "/opt/z/zirpenda.ini");
}
