/*
 * Checks the text helpers that cut to a UTF-16 width without splitting a surrogate pair, replace
 * lone surrogates, and keep only the first line of a one-line field; each result must survive a
 * UTF-8 round trip unchanged.
 */
#include "base/textrules.h"

#include <gtest/gtest.h>

using namespace zirp;

TEST(TextRules, CutsKeepWholeCharacters)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x97");  // a car, two UTF-16 units
    struct Case {
        QString text;
        int width;
        QString expected;
    };
    // 254 units plus a two-unit pair make 256, so a cut at 255 drops the whole pair; 253 plus 2
    // fits exactly; width 3 over two pairs keeps one.
    const Case cases[] = {
        {QString(254, u'a') + emoji, 255, QString(254, u'a')},   // the pair would be split: left out whole
        {QString(253, u'a') + emoji, 255, QString(253, u'a') + emoji},
        {QStringLiteral("abc"), 255, QStringLiteral("abc")},
        {emoji + emoji, 3, emoji},
    };
    for (const Case &c : cases) {
        const QString cut = cutWhole(c.text, c.width);
        EXPECT_EQ(cut, c.expected) << c.text.size();
        // What is stored reads back as it was written.
        EXPECT_EQ(QString::fromUtf8(cut.toUtf8()), cut);
    }
}

TEST(TextRules, LoneSurrogatesNeverSwallowANeighbour)
{
    const QString text = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("bc") + QChar(0xDE97) + QStringLiteral("d");
    const QString clean = wholeCharacters(text);
    EXPECT_EQ(clean, QStringLiteral("a\uFFFDbc\uFFFDd"));
    EXPECT_EQ(QString::fromUtf8(clean.toUtf8()), clean);
}

TEST(TextRules, OneRuleForLineBreaksInOneLineFields)
{
    for (const char *text : {"első\rmásodik", "első\nmásodik", "első\r\nmásodik", "első\xE2\x80\xA8második"})
        EXPECT_EQ(storedLine(QString::fromUtf8(text), 255), QStringLiteral("első")) << text;
    EXPECT_EQ(oneLineText(QStringLiteral("ABC-123\nx")), QStringLiteral("ABC-123"));
    // An empty null input still gives a non-null result.
    EXPECT_FALSE(storedLine(QString(), 255).isNull());
}
