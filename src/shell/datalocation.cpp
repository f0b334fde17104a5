/*
 * Decides where the database, the shipped files and the recent-files list live. isPortable drives
 * both defaultDatabasePath and RecentFiles::storePathFor, so the database and its recent-files
 * list move together. shippedFilePlaces gives one search order, which both shippedFilePath and the
 * "not found" message use. prepareDefaultDatabase builds on these to make sure the default
 * database exists, copying the reference database into place when needed.
 */
#include "shell/datalocation.h"
#include "base/savedfile.h"
#include "data/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zirp {

namespace {

const QString kShippedFolder = QStringLiteral("zirpenda");
// One name serves three files: the portable database, the user's default database and the shipped
// reference database.
const QString kDatabaseName = QStringLiteral("rdb.zsd");

} // namespace

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zirpenda");
}

bool isPortable(const QString &programDir)
{
    // Both tests are needed. A read-only install folder that holds rdb.zsd is not portable, so its
    // database comes from the user's data folder instead.
    return QFileInfo(programDir + u'/' + kDatabaseName).isFile() && QFileInfo(programDir).isWritable();
}

QString defaultDatabasePath(const QString &programDir)
{
    if (isPortable(programDir))
        return QFileInfo(programDir + u'/' + kDatabaseName).absoluteFilePath();
    return userDataFolder() + u'/' + kDatabaseName;
}

QStringList shippedFilePlaces(const QString &programDir, const QString &name)
{
    const QString relative = kShippedFolder + u'/' + name;
    // For programDir "/opt/z/bin" the first place is "/opt/z/bin/share/zirpenda/rdb.zsd". The last
    // place cleans to "/opt/z/share/zirpenda/rdb.zsd".
    QStringList places{QDir::cleanPath(programDir + QStringLiteral("/share/") + relative)};
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        places << QDir::cleanPath(folder + u'/' + relative);
    places << QDir::cleanPath(programDir + QStringLiteral("/../share/") + relative);
    // removeDuplicates keeps the first occurrence, so a place listed twice stays at its earlier
    // position and the search order holds.
    places.removeDuplicates();
    return places;
}

QString shippedFilePath(const QString &programDir, const QString &name)
{
    for (const QString &place : shippedFilePlaces(programDir, name))
        if (QFileInfo(place).isFile())
            return place;
    return QString();
}

QString referenceDatabaseMissingText(const QString &programDir)
{
    QStringList places;
    for (const QString &place : shippedFilePlaces(programDir, kDatabaseName))
        places << QDir::toNativeSeparators(place);
    return QStringLiteral("A program alapadatbázisa (zirpenda/rdb.zsd) nem található; keresve itt: %1.")
        .arg(places.join(QStringLiteral(", ")));
}

QString referenceDatabasePath(const QString &programDir)
{
    return shippedFilePath(programDir, kDatabaseName);
}

QString sayingsFilePath(const QString &programDir)
{
    // A sayings.txt beside the program wins even when the program is not portable.
    const QString beside = programDir + QStringLiteral("/sayings.txt");
    if (QFileInfo(beside).isFile())
        return beside;
    return shippedFilePath(programDir, QStringLiteral("sayings.txt"));
}

PreparedDatabase prepareDefaultDatabase(const QString &programDir)
{
    PreparedDatabase prepared;
    prepared.path = defaultDatabasePath(programDir);
    // An existing file is returned as it is, with created false and no error, so ok() is true.
    if (QFileInfo(prepared.path).isFile())
        return prepared;
    const QString reference = referenceDatabasePath(programDir);
    if (reference.isEmpty()) {
        prepared.error = QStringLiteral("Az adatbázis (%1) nem található, és nem is készíthető el. %2 Kérem "
                                        "telepítse újra a programot!")
                             .arg(QDir::toNativeSeparators(prepared.path), referenceDatabaseMissingText(programDir));
        return prepared;
    }
    const QString folder = QFileInfo(prepared.path).absolutePath();
    if (!QDir().mkpath(folder)) {
        prepared.error = QStringLiteral("A(z) %1 mappa nem hozható létre, így az adatbázis sem. Kérem ellenőrizze, "
                                        "hogy a saját mappájába lehet-e írni!")
                             .arg(QDir::toNativeSeparators(folder));
        return prepared;
    }
    // Without replacing: a copy started at the same moment may have made it already.
    if (!createDatabaseFrom(reference, prepared.path, false, &prepared.error))
        return prepared;
    // created is set only when createDatabaseFrom reported success. The caller shows
    // createdFromReferenceMessage once on that basis.
    prepared.created = true;
    return prepared;
}

QString createdFromReferenceMessage(const QString &databasePath)
{
    return QStringLiteral("Az adatbázis elkészült a program alapadataiból: %1. Az adatai, a beállításai és a "
                          "biztonsági mentések alapértelmezésben ebbe a mappába kerülnek.")
        .arg(QDir::toNativeSeparators(databasePath));
}

QString RecentFiles::storePathFor(const QString &programDir)
{
    // This uses the same test as defaultDatabasePath, so the list sits beside the database it most
    // likely names.
    if (isPortable(programDir))
        return programDir + QStringLiteral("/recent-files.txt");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Zirpenda/recent-files.txt");
}

QStringList RecentFiles::files() const
{
    QStringList list;
    if (m_storePath.isEmpty())
        return list;
    QFile f(m_storePath);
    if (!f.open(QIODevice::ReadOnly))
        return list;
    // Read line by line and only as far as needed: the file is ours, but nothing is trusted whole.
    constexpr qint64 kLongestLine = 8192;
    // Reading stops after kMax accepted entries. Each readLine call takes at most 8191 bytes, so a
    // longer line is read as several pieces, each judged on its own.
    while (list.size() < kMax && !f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(kLongestLine)).trimmed();
        // Blank lines, relative paths and repeats are skipped and do not count toward kMax.
        if (!line.isEmpty() && QFileInfo(line).isAbsolute() && !list.contains(line))
            list << line;
    }
    return list;
}

bool RecentFiles::remember(const QString &databasePath, QString *error)
{
    if (m_storePath.isEmpty())
        return true;
    // The path is made absolute so that files() accepts it when the list is read back.
    const QString added = QFileInfo(databasePath).absoluteFilePath();
    QStringList list{added};
    for (const QString &f : files()) {
        // Entries that isSameFile matches with the new path are dropped, so the new path appears
        // once, at the front. With five older entries, the new path and the first four older ones
        // are kept.
        if (list.size() < kMax && !isSameFile(f, added))
            list << f;
    }
    // The result of mkpath is not checked. A folder that could not be made shows up as
    // saveFileBytes failing, with its reason in `why`.
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    QString why;
    // Each entry ends with a newline, the last one included.
    const bool ok = saveFileBytes(m_storePath, list.join(u'\n').toUtf8() + '\n', &why);
    if (!ok && error)
        *error = QStringLiteral("A legutóbb megnyitott adatbázisok listája nem írható. %1 A program a következő "
                                "indításkor nem fogja tudni, melyik adatbázist nyitotta meg utoljára.")
                     .arg(why);
    return ok;
}

} // namespace zirp
