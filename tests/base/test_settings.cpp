/*
 * Tests Settings reading and writing its INI file. It covers defaults for a missing file or key,
 * integer parsing with fallbacks, reading values only from [CONFIG], and the order and encoding of
 * what write produces. Each case writes raw bytes into a fresh temporary directory with writeIni,
 * then reads them back with Settings::read or readIdezet. The exact bytes of a default write are
 * pinned. The file also maps database paths to their INI paths and checks which texts the code
 * page can hold.
 */
#include "base/settings.h"
#include "base/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zirp::Settings;

namespace {
// Bytes go in exactly as given, with no encoding or line-ending change, so each case controls the
// file's encoding and its line breaks.
QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.path() + "/zirpenda.ini";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Returns raw bytes so files can be compared byte for byte, a UTF-8 mark included.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(SettingsFile, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    // The path does not exist, so read falls back to every default instead of failing.
    const Settings s = Settings::read(dir.path() + "/none.ini");
    EXPECT_EQ(s.kmforint, 9);
    EXPECT_EQ(s.money, "Forint");
    EXPECT_EQ(s.shortmoney, "Ft");
    EXPECT_TRUE(s.printpartner && s.printliter && s.printkm && s.printforint && s.printcommentutazas
                && s.printcommentpartner);
    EXPECT_FALSE(s.idezet);
    EXPECT_FALSE(s.csokk_fejlec);
    // readIdezet on a missing file gives false, the same as the default.
    EXPECT_FALSE(Settings::readIdezet(dir.path() + "/none.ini"));
}

TEST(SettingsFile, ValuesAreReadAsIntegersWithDefaultsForMalformedOnes)
{
    // One line under [CONFIG] and the three values it must produce. As the rows show, kmforint
    // keeps 9 unless it gets a number. A boolean key is false for 0 and true for any other number,
    // while a non-number keeps the default: printkm=igen stays true and idezet=x stays false.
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
        // readIdezet reads only that one key and must agree with the full read.
        EXPECT_EQ(Settings::readIdezet(path), c.idezet) << c.line;
    }
}

TEST(SettingsFile, OtherSectionsAreNotRead)
{
    QTemporaryDir dir;
    // The kmforint under [OTHER] is ignored, while the money under [CONFIG] is read.
    const QString path = writeIni(dir, "[OTHER]\r\nkmforint=5\r\n[CONFIG]\r\nmoney=Euro\r\n");
    const Settings s = Settings::read(path);
    EXPECT_EQ(s.kmforint, 9);
    EXPECT_EQ(s.money, "Euro");
}

TEST(SettingsFile, WriteProducesAllKeysInOrderAndKeepsForeignLines)
{
    QTemporaryDir dir;
    // The file has a foreign section and an unknown key, extra=7, inside [CONFIG]. Both must
    // survive the write.
    const QString path = writeIni(dir, "[OTHER]\r\nfoo=bar\r\n[CONFIG]\r\nextra=7\r\nkmforint=3\r\n");
    Settings s = Settings::read(path);
    s.money = "Forint ő";
    s.printkm = false;
    ASSERT_TRUE(s.write(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is decoded as Windows-1250, and the ő in money must come back through that code
    // page.
    const QString text = zirp::codepage::fromWindows1250(f.readAll());
    EXPECT_TRUE(text.contains("[OTHER]\r\nfoo=bar\r\n"));
    EXPECT_TRUE(text.contains("extra=7"));
    const QStringList keys{"kmforint=3", "money=Forint ő", "shortmoney=Ft", "printpartner=1", "printliter=1",
                           "printkm=0", "printforint=1", "printcommentutazas=1", "printcommentpartner=1",
                           "idezet=0", "csokk_fejlec=0"};
    // Each key must be found after the previous one, which fixes the order of the keys. A missing
    // key gives -1, which is never greater than last, so it fails as well.
    int last = -1;
    for (const QString &k : keys) {
        const int at = text.indexOf(k + "\r\n");
        EXPECT_GT(at, last) << k.toStdString();
        last = at;
    }
    // kmforint=3 was rewritten where it stood, not added a second time.
    EXPECT_EQ(text.count("kmforint="), 1);
    const Settings back = Settings::read(path);
    EXPECT_EQ(back.money, "Forint ő");
    EXPECT_FALSE(back.printkm);
}

TEST(SettingsFile, DeletedFileIsWrittenWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/zirpenda.ini";
    // Settings{} holds the defaults. With no file present, write creates one that contains only
    // the [CONFIG] section.
    ASSERT_TRUE(Settings{}.write(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exact bytes are pinned: CRLF endings, keys in their fixed order, and booleans written as
    // 1 or 0.
    EXPECT_EQ(f.readAll(), QByteArray("[CONFIG]\r\nkmforint=9\r\nmoney=Forint\r\nshortmoney=Ft\r\nprintpartner=1\r\n"
                                      "printliter=1\r\nprintkm=1\r\nprintforint=1\r\nprintcommentutazas=1\r\n"
                                      "printcommentpartner=1\r\nidezet=0\r\ncsokk_fejlec=0\r\n"));
}

TEST(SettingsFile, UnwritableFolderFailsQuietly)
{
    // A folder that does not exist makes write return false.
    EXPECT_FALSE(Settings{}.write("/nonexistent-folder/zirpenda.ini"));
}

TEST(SettingsFile, EachDatabaseHasItsOwnFileBesideIt)
{
    // Only the lowercase rdb.zsd maps to zirpenda.ini, since RDB.zsd gets RDB.ini. Other .zsd
    // names, in any letter case, swap the extension for .ini. A name that would also give
    // zirpenda.ini, a name with another extension, or a bare ".zsd" gets .ini appended instead.
    const std::pair<const char *, const char *> cases[] = {
        {"/opt/z/rdb.zsd", "/opt/z/zirpenda.ini"},          // the portable layout stays as it was
        {"/home/k/cegek/Kovacs Kft.zsd", "/home/k/cegek/Kovacs Kft.ini"},
        {"/home/k/Szabó és Társa.ZSD", "/home/k/Szabó és Társa.ini"},
        {"/home/k/zirpenda.zsd", "/home/k/zirpenda.zsd.ini"},  // would share rdb.zsd's file
        {"/home/k/ceg.db", "/home/k/ceg.db.ini"},
        {"/home/k/.zsd", "/home/k/.zsd.ini"},
        {"/home/k/RDB.zsd", "/home/k/RDB.ini"},
    };
    for (const auto &[db, ini] : cases)
        EXPECT_EQ(zirp::settingsPathForDatabase(QString::fromUtf8(db)), QString::fromUtf8(ini)) << db;
}

TEST(SettingsEncoding, FilesAreReadInTheEncodingTheyWereWrittenIn)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        int kmforint;
        QString money;
    };
    // A UTF-8 mark is honoured and stripped, valid UTF-8 without a mark is still read as UTF-8,
    // and bytes that are not valid UTF-8 come in as Windows-1250, where 0x80 is the euro sign.
    // LF-only line endings are read too.
    const Case cases[] = {
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF[CONFIG]\r\nkmforint=15\r\nmoney=\xE2\x82\xAC" "uro\r\n"), 15,
         QStringLiteral("€uro")},
        {"UTF-8 without a mark", QByteArray("[CONFIG]\r\nkmforint=12\r\nmoney=\xE2\x82\xAC\r\n"), 12, QStringLiteral("€")},
        {"Windows-1250", QByteArray("[CONFIG]\r\nkmforint=11\r\nmoney=Forint \xF5\x80\r\n"), 11,
         QStringLiteral("Forint ő€")},
        {"plain ASCII", QByteArray("[CONFIG]\nkmforint=10\nmoney=Euro\n"), 10, QStringLiteral("Euro")},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const Settings s = Settings::read(writeIni(dir, c.bytes));
        EXPECT_EQ(s.kmforint, c.kmforint) << c.what;
        EXPECT_EQ(s.money, c.money) << c.what;
    }
}

TEST(SettingsEncoding, WritingKeepsOneConfigSectionAndTheFilesEncoding)
{
    QTemporaryDir dir;
    // An older copy appended a second section of defaults to a file with a mark.
    const QString path = writeIni(dir, QByteArray("\xEF\xBB\xBF[CONFIG]\r\nkmforint=15\r\nsajat=1\r\n[OTHER]\r\nfoo=\xC3\xA1\r\n"
                                                  "[CONFIG]\r\nkmforint=9\r\nmasik=2\r\n"));
    // The first [CONFIG] wins, so kmforint is 15 and not the 9 of the second section.
    Settings s = Settings::read(path);
    EXPECT_EQ(s.kmforint, 15);
    s.money = QStringLiteral("Forint ő");
    ASSERT_TRUE(s.write(path));
    const QByteArray bytes = readAll(path);
    // The mark is kept, so the rewritten file stays UTF-8.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // The two [CONFIG] sections merge into one. Unknown keys from either section stay, kmforint
    // appears once, and the [OTHER] section between them keeps its UTF-8 text.
    EXPECT_EQ(text.count(QStringLiteral("[CONFIG]")), 1);
    EXPECT_EQ(text.count(QStringLiteral("kmforint=")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("kmforint=15\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("money=Forint ő\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("sajat=1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("masik=2\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[OTHER]\r\nfoo=á\r\n")));
    // Written again, it stays the same.
    ASSERT_TRUE(Settings::read(path).write(path));
    // A second read and write gives identical bytes, so the merge is stable across saves.
    EXPECT_EQ(readAll(path), bytes);
}

TEST(SettingsEncoding, ANegativeOrOversizedRateFallsBackAndIsNeverWritten)
{
    // A negative rate, a rate of 10000 and one beyond int range all fall back to 9 on read.
    for (const char *line : {"kmforint=-50", "kmforint=10000", "kmforint=99999999999"}) {
        QTemporaryDir dir;
        EXPECT_EQ(Settings::read(writeIni(dir, QByteArray("[CONFIG]\r\n") + line + "\r\n")).kmforint, 9) << line;
    }
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[CONFIG]\r\nkmforint=12\r\n");
    Settings s;
    s.kmforint = -50;
    // problem() reports the bad rate, and write refuses it, leaving the old file's bytes
    // untouched.
    EXPECT_FALSE(s.problem().isEmpty());
    EXPECT_FALSE(s.write(path));
    EXPECT_EQ(readAll(path), QByteArray("[CONFIG]\r\nkmforint=12\r\n"));
}

TEST(SettingsEncoding, TextsTheCodePageCannotHoldAreRefusedAtTheField)
{
    // The code page holds plain Latin text, the euro sign and the Hungarian letters ő, ű, Ő and Ű.
    EXPECT_TRUE(zirp::textSettingProblem(QStringLiteral("Forint")).isEmpty());
    EXPECT_TRUE(zirp::textSettingProblem(QStringLiteral("€ ő ű Ő Ű")).isEmpty());
    // Ω, a character given as raw UTF-8 bytes, and a text with a line break are each refused.
    for (const QString &bad : {QStringLiteral("Ω"), QString::fromUtf8("\xF0\x9F\x92\xB0"), QStringLiteral("Ft\nx")})
        EXPECT_FALSE(zirp::textSettingProblem(bad).isEmpty()) << bad.toStdString();
    QTemporaryDir dir;
    const QString path = dir.path() + "/zirpenda.ini";
    Settings s;
    s.shortmoney = QStringLiteral("Ω");
    // A text the code page cannot hold makes write fail before any file is created.
    EXPECT_FALSE(s.write(path));
    EXPECT_FALSE(QFile::exists(path));
}
