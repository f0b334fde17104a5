#pragma once
#include <QString>
#include <QStringList>

namespace zirp {

// Where the program's files live.
//
// Portable use (the build tree, an unpacked folder): an rdb.zsd beside the program in a folder
// the user may write is the database, and its settings file sits beside it. Installed use (the
// program's folder is not writable, or holds no database): the database lives in the user's
// data folder and is made there from the reference database the package ships, on the first
// start. Other company files may be anywhere; each keeps its settings file beside it.

// The user's data folder of the program (QStandardPaths::AppDataLocation of "Zirpenda",
// ~/.local/share/Zirpenda). Taken from the generic data folder because the main window shows
// its caption as the application name.
QString userDataFolder();

// An rdb.zsd beside the program, in a folder that can be written.
bool isPortable(const QString &programDir);

// The database used when no other was chosen: rdb.zsd beside the program when portable,
// otherwise rdb.zsd in the user's data folder (which may not exist yet).
QString defaultDatabasePath(const QString &programDir);

// A file the program ships under share/zirpenda (the reference database, the sayings): in the
// build tree's share/zirpenda, else in the XDG data folders (QStandardPaths::GenericDataLocation,
// so XDG_DATA_DIRS may point into an unpacked package), else in share/zirpenda beside the
// program's bin folder. Empty when it is nowhere.
QString shippedFilePath(const QString &programDir, const QString &name);
// Where shippedFilePath looks, in its order.
QStringList shippedFilePlaces(const QString &programDir, const QString &name);
// "A program alapadatbázisa … nem található; keresve itt: …": the places named, so a user can put
// the file where it belongs.
QString referenceDatabaseMissingText(const QString &programDir);
// The reference database: the template every new database is a copy of.
QString referenceDatabasePath(const QString &programDir);
// The sayings of the day: beside the program (portable) or shipped.
QString sayingsFilePath(const QString &programDir);

// The default database, ready to be opened: in installed use it is copied from the reference
// database when it is not there yet (`created` then says so, for the one message).
struct [[nodiscard]] PreparedDatabase {
    QString path;
    bool created = false;
    QString error;  // a Hungarian sentence; empty when the file is there
    bool ok() const { return error.isEmpty(); }
};
PreparedDatabase prepareDefaultDatabase(const QString &programDir);
QString createdFromReferenceMessage(const QString &databasePath);

// The last opened database files, newest first (at most five), kept in a small text file of
// the program (not of a company): beside the program when portable, else in the user's
// configuration folder. A store without a path remembers nothing.
class RecentFiles {
public:
    static constexpr int kMax = 5;
    explicit RecentFiles(const QString &storePath = QString()) : m_storePath(storePath) {}
    static QString storePathFor(const QString &programDir);

    QString storePath() const { return m_storePath; }
    QStringList files() const;
    // Puts `databasePath` first. False (with a Hungarian sentence) when the list could not be written.
    [[nodiscard]] bool remember(const QString &databasePath, QString *error = nullptr);

private:
    QString m_storePath;
};

} // namespace zirp
