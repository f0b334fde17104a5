#include "data/fileswap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace zirp;

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nincs>");
}

} // namespace

TEST(FileSwap, TheNewFileTakesTheNameAndTheOldJournalsGo)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rdb.zsd"));
    const QString prepared = dir.filePath(QStringLiteral(".rdb.zsd.uj.tmp"));
    put(target, "regi");
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        put(target + QLatin1String(suffix), "regi naplo");
    put(prepared, "uj");

    QString reason;
    ASSERT_TRUE(swapFileInto(prepared, target, SwapMode::Replace, TargetJournals::Drop, &reason))
        << reason.toStdString();
    EXPECT_EQ(contents(target), QByteArray("uj"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rdb.zsd")});
}

// A swap that cannot finish leaves the target as it was (its journals too, when the step that
// failed came before the rename), takes the prepared file away and says why with the target's name.
TEST(FileSwap, AFailedSwapLeavesTheTargetAndRemovesThePreparedFile)
{
    struct Case {
        const char *what;
        SwapMode mode;
        TargetJournals journals;
        std::function<void(const QString &target)> arrange;
        const char *saying;
    };
    const Case cases[] = {
        // A folder under the target's name cannot be renamed over (root included).
        {"a folder in the way", SwapMode::Replace, TargetJournals::Keep,
         [](const QString &target) {
             ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/belul")));
         },
         "nem írható felül"},
        // A log that cannot be removed must not be left beside a new file: nothing is swapped.
        {"a log that cannot go", SwapMode::Replace, TargetJournals::Drop,
         [](const QString &target) {
             put(target, "regi");
             ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("-wal/belul")));
         },
         "nem írható felül"},
        {"an existing file kept", SwapMode::KeepExisting, TargetJournals::Keep,
         [](const QString &target) { put(target, "regi"); }, "nem írható felül"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("rdb.zsd"));
        const QString prepared = dir.filePath(QStringLiteral(".rdb.zsd.uj.tmp"));
        c.arrange(target);
        put(prepared, "uj");
        const bool wasFile = QFileInfo(target).isFile();

        QString reason;
        EXPECT_FALSE(swapFileInto(prepared, target, c.mode, c.journals, &reason)) << c.what;
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.saying))) << c.what << ": " << reason.toStdString();
        EXPECT_TRUE(reason.contains(QDir::toNativeSeparators(target))) << c.what << ": " << reason.toStdString();
        EXPECT_FALSE(QFileInfo::exists(prepared)) << c.what;
        if (wasFile)
            EXPECT_EQ(contents(target), QByteArray("regi")) << c.what;
        else
            EXPECT_TRUE(QFileInfo(target).isDir()) << c.what;
    }
}

TEST(FileSwap, AMissingPreparedFileIsAFailureNotASwap)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rdb.zsd"));
    put(target, "regi");
    put(target + QStringLiteral("-wal"), "naplo");
    QString reason;
    EXPECT_FALSE(swapFileInto(dir.filePath(QStringLiteral("nincs.tmp")), target, SwapMode::Replace,
                              TargetJournals::Drop, &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(contents(target), QByteArray("regi"));
    // The log of a file that stays must stay with it.
    EXPECT_EQ(contents(target + QStringLiteral("-wal")), QByteArray("naplo"));
}
