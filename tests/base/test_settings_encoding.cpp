/*
 * Checks how Settings handles encodings and out-of-range values, with the same cases as the
 * SettingsEncoding tests in test_settings.cpp. Each case writes raw bytes into a fresh temporary
 * directory with writeIni, reads them back, and where needed compares the rewritten bytes with
 * readAll. Reading must detect the encoding from the bytes, and writing must keep that encoding
 * along with a single [CONFIG] section. Values out of range or not in the code page fall back on
 * read or stop the write.
 */
#include "base/codepage.h"
#include "base/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zirp::Settings;

namespace {
// The content is written unchanged, so each case decides the encoding, the mark and the line
// endings itself.
QString writeIni(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.path() + "/zirpenda.ini";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// Raw bytes, so a kept UTF-8 mark and identical rewrites can be checked exactly.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(SettingsEncoding, FilesAreReadInTheEncodingTheyWereWrittenIn)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        int kmforint;
        QString money;
    };
    // A UTF-8 mark is used and dropped, unmarked valid UTF-8 is still UTF-8, and invalid UTF-8
    // falls back to Windows-1250, where 0x80 reads as the euro sign.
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
    // Of the two [CONFIG] sections, the first one's kmforint of 15 is the one read.
    Settings s = Settings::read(path);
    EXPECT_EQ(s.kmforint, 15);
    s.money = QStringLiteral("Forint ő");
    ASSERT_TRUE(s.write(path));
    const QByteArray bytes = readAll(path);
    // The mark survives, so the output is UTF-8 after the first three bytes.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    // Both sections collapse into one that keeps sajat and masik and a single kmforint, and
    // [OTHER] keeps its text.
    EXPECT_EQ(text.count(QStringLiteral("[CONFIG]")), 1);
    EXPECT_EQ(text.count(QStringLiteral("kmforint=")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("kmforint=15\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("money=Forint ő\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("sajat=1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("masik=2\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[OTHER]\r\nfoo=á\r\n")));
    // Written again, it stays the same.
    ASSERT_TRUE(Settings::read(path).write(path));
    // Reading and writing again must reproduce the same bytes.
    EXPECT_EQ(readAll(path), bytes);
}

TEST(SettingsEncoding, ANegativeOrOversizedRateFallsBackAndIsNeverWritten)
{
    // -50, 10000 and a value past int range are each read as the default 9.
    for (const char *line : {"kmforint=-50", "kmforint=10000", "kmforint=99999999999"}) {
        QTemporaryDir dir;
        EXPECT_EQ(Settings::read(writeIni(dir, QByteArray("[CONFIG]\r\n") + line + "\r\n")).kmforint, 9) << line;
    }
    QTemporaryDir dir;
    const QString path = writeIni(dir, "[CONFIG]\r\nkmforint=12\r\n");
    Settings s;
    s.kmforint = -50;
    // The negative rate is reported by problem(), and write returns false without touching the
    // existing file.
    EXPECT_FALSE(s.problem().isEmpty());
    EXPECT_FALSE(s.write(path));
    EXPECT_EQ(readAll(path), QByteArray("[CONFIG]\r\nkmforint=12\r\n"));
}

TEST(SettingsEncoding, TextsTheCodePageCannotHoldAreRefusedAtTheField)
{
    EXPECT_TRUE(zirp::textSettingProblem(QStringLiteral("Forint")).isEmpty());
    EXPECT_TRUE(zirp::textSettingProblem(QStringLiteral("€ ő ű Ő Ű")).isEmpty());
    // Ω, a character given as raw UTF-8 bytes, and a line break each get a problem text.
    for (const QString &bad : {QStringLiteral("Ω"), QString::fromUtf8("\xF0\x9F\x92\xB0"), QStringLiteral("Ft\nx")})
        EXPECT_FALSE(zirp::textSettingProblem(bad).isEmpty()) << bad.toStdString();
    QTemporaryDir dir;
    const QString path = dir.path() + "/zirpenda.ini";
    Settings s;
    s.shortmoney = QStringLiteral("Ω");
    // The write is refused, so no file appears at the path.
    EXPECT_FALSE(s.write(path));
    EXPECT_FALSE(QFile::exists(path));
}
