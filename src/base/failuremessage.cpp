/*
 * Turns a database failure text into what the user reads. The trimmed reason is matched, ignoring
 * case, against the start of each known SQLite message in table order. The first match returns its
 * fixed Hungarian sentence instead of the reason. An unmatched reason follows the failed action
 * after a colon.
 */
#include "base/failuremessage.h"

namespace zirp {

QString failureMessage(const QString &failedAction, const QString &reason)
{
    // Pairs a prefix of the database's own ASCII text with the UTF-8 sentence that replaces the
    // whole reason.
    struct Known {
        const char *databaseText;  // the start of SQLite's text
        const char *sentence;
    };
    // Most particular first: a column of its own before the kind of constraint.
    static const Known known[] = {
        {"UNIQUE constraint failed: auto.rsz", "Ez a rendszám már szerepel az adatbázisban."},
        {"NOT NULL constraint failed: auto.rsz", "A rendszámot kötelező megadni."},
        {"UNIQUE constraint failed", "Ez az adat már szerepel az adatbázisban, kétszer nem vehető fel."},
        {"NOT NULL constraint failed", "Egy kötelező adat hiányzik. Kérem, töltse ki az összes mezőt."},
        {"CHECK constraint failed", "Egy megadott érték kívül esik a megengedett tartományon."},
        {"FOREIGN KEY constraint failed", "A tételre más adatok hivatkoznak, vagy nem létező adatra hivatkozik."},
        {"database is locked", "Az adatbázist éppen egy másik program használja. Kérem, próbálja újra egy kicsit később."},
        {"attempt to write a readonly database",
         "Az adatbázis fájlja csak olvasható, ezért nem lehet bele írni. Kérem, ellenőrizze a fájl jogosultságait."},
        // The only statements refused on the program's connection are changes to a file found damaged.
        {"not authorized", "Az adatbázis megsérült, ezért a program nem ír bele. Kérem állítsa vissza az utolsó jó "
                           "biztonsági mentést: „Biztonsági mentés” → „Visszaállítás...”."},
        {"database or disk is full", "Megtelt a lemez, ezért az adatok nem menthetők. Kérem, szabadítson fel helyet a "
                                     "lemezen, majd próbálja újra."},
    };
    // Trimming lets a reason with surrounding whitespace still match a prefix, and a reason of
    // only spaces counts as empty.
    const QString text = reason.trimmed();
    for (const Known &k : known) {
        if (text.startsWith(QLatin1String(k.databaseText), Qt::CaseInsensitive))
            return QString::fromUtf8(k.sentence);
    }
    // For example, action "Saving failed" with reason "disk I/O error" gives "Saving failed: disk
    // I/O error"; with an empty reason it gives "Saving failed.".
    return text.isEmpty() ? failedAction + u'.' : failedAction + QStringLiteral(": ") + text;
}

} // namespace zirp
