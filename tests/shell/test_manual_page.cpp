// The manual page of zirpenda-cli against the program's own help: every command the help lists,
// every option and every word of its usage line is in the page, in that command's entry. The
// commands are read from the help, so a command added later is checked without a change here.
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString helpOutput(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(ZIRP_CLI_PATH), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << arguments.join(u' ').toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page's text with its markup gone: "\-" is a minus, fonts are switched by "\fX".
QString manualPage()
{
    QFile f(QStringLiteral(ZIRP_SOURCE_DIR "/packaging/zirpenda-cli.1"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.remove(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")));
    return text;
}

// The commands' entries: what follows ".TP" and a ".B NAME" line, up to the next ".TP" or section.
QHash<QString, QString> commandEntries(const QString &page)
{
    QHash<QString, QString> entries;
    const qsizetype commands = page.indexOf(QStringLiteral("\n.SH PARANCSOK"));
    const qsizetype end = page.indexOf(QStringLiteral("\n.SH "), commands + 1);
    const QStringList items = page.mid(commands, end - commands).split(QStringLiteral("\n.TP\n"));
    for (const QString &item : items.mid(1)) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(^\.B (\S+))")).match(item);
        if (m.hasMatch())
            entries[m.captured(1)] += item;
    }
    return entries;
}

// The words of a usage line a user types as they are: options and lower-case words (kinds,
// subcommands, choices), not the upper-case names of values.
QStringList literalWords(const QString &usage)
{
    QStringList words;
    for (const QString &w : usage.split(QRegularExpression(QStringLiteral(R"([\s|\[\]()]+)")), Qt::SkipEmptyParts)) {
        if (w.startsWith(QStringLiteral("--")) || QRegularExpression(QStringLiteral("^[a-z][a-z-]*$")).match(w).hasMatch())
            words << w;
    }
    return words;
}

TEST(ManualPage, EveryCommandOptionAndUsageWordOfTheHelpIsInItsEntry)
{
    const QString page = manualPage();
    const QHash<QString, QString> entries = commandEntries(page);
    EXPECT_TRUE(page.contains(QStringLiteral(".BI --db")));

    const QString help = helpOutput({QStringLiteral("--help")});
    const QString list = help.section(QStringLiteral("Parancsok:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    for (const QString &line : list.split(u'\n', Qt::SkipEmptyParts))
        commands << line.trimmed().section(u' ', 0, 0);
    ASSERT_GE(commands.size(), 5) << help.toStdString();

    for (const QString &command : commands) {
        SCOPED_TRACE(command.toStdString());
        ASSERT_TRUE(entries.contains(command)) << "the manual page has no entry for " << command.toStdString();
        const QString entry = entries.value(command);
        const QString own = helpOutput({command, QStringLiteral("--help")});
        const QString usage = own.section(u'\n', 0, 0).section(QStringLiteral("[--db FÁJL] "), 1);
        ASSERT_FALSE(usage.isEmpty()) << own.toStdString();
        const QStringList words = literalWords(usage);
        QSet<QString> expected(words.cbegin(), words.cend());
        for (const QString &line : own.split(u'\n')) {
            const QRegularExpressionMatch option = QRegularExpression(QStringLiteral(R"(^  (--[a-z-]+))")).match(line);
            if (option.hasMatch())
                expected << option.captured(1);
        }
        for (const QString &word : expected) {
            const QRegularExpression asWord(QStringLiteral(R"((^|[^a-z-]))") + QRegularExpression::escape(word)
                                            + QStringLiteral(R"(($|[^a-z-]))"));
            EXPECT_TRUE(asWord.match(entry).hasMatch()) << word.toStdString() << " is not in the entry:\n"
                                                        << entry.toStdString();
        }
    }
}

} // namespace
