#include "exchange/packagewriter.h"
#include "data/car.h"

#include "base/codepage.h"
#include "base/regional.h"
#include "base/savedfile.h"
#include "base/scramble.h"
#include "data/database.h"
#include "exchange/packagereader.h"

#include <QIODevice>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <functional>

namespace zirp::exchange {

namespace {
QString numberText(double v)
{
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

// ---- writing a value ----

// A text as quoted runs joined by char(...) for what a quoted run cannot hold: line breaks and
// other control characters (they would break the line or scramble into one) and characters
// outside the code page. An ordinary text is just 'text' with apostrophes doubled.
void appendTextValue(QByteArray &out, const QString &value)
{
    if (value.isEmpty()) {
        out += "''";
        return;
    }
    enum { None, Quoted, Chars } state = None;
    const QList<uint> points = value.toUcs4();
    for (uint p : points) {
        const int b = p >= 0x20 ? codepage::windows1250Byte(p) : -1;
        if (b >= 0) {
            if (state == Chars)
                out += ")";
            if (state != Quoted) {
                if (state != None)
                    out += "||";
                out += '\'';
                state = Quoted;
            }
            out += char(b);
            if (p == u'\'')
                out += '\'';
        } else {
            if (state == Quoted)
                out += '\'';
            if (state == Chars) {
                out += ',';
            } else {
                if (state != None)
                    out += "||";
                out += "char(";
            }
            out += QByteArray::number(p);
            state = Chars;
        }
    }
    out += state == Quoted ? "'" : ")";
}

// Writes the package of a car line by line to `emitLine` (each line scrambled, with its CR LF), so a
// car of any size needs the memory of one line. False when the car is missing, a value cannot be
// carried, or `emitLine` refuses a line (the caller then says why).
bool emitPackage(const QString &plate, const QDateTime &made, const std::function<bool(const QByteArray &)> &emitLine,
                 QString *error)
{
    const QList<PackageTable> &tables = packageTables();
    if (scalarInt(QStringLiteral("SELECT COUNT(*) FROM auto WHERE rsz = ?"), {plate}) != 1) {
        if (error)
            *error = QStringLiteral("A(z) %1 rendszámú gépjármű nem található, a csomag nem készült el.").arg(plate);
        return false;
    }
    auto emitPlain = [&](const QByteArray &plain) { return emitLine(scrambleText(plain) + "\r\n"); };
    ReferenceCheck references;
    auto header = [&](const QString &line) {
        QByteArray b;
        if (!codepage::appendWindows1250(b, line)) {
            appendTextValue(b, line);  // never reached for a stored plate; keeps the line whole
        }
        return emitPlain(b);
    };
    bool written = header(headerPrefix(0) + regional::formatDate(made.date()) + u' ' + made.time().toString(QStringLiteral("HH:mm:ss")))
        && header(headerPrefix(1) + plate);
    for (int t = 1; t < tables.size(); ++t) {
        const qint64 n = scalarInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                       .arg(tables[t].name, tables[t].plateColumn),
                                   {plate});
        written = written && header(headerPrefix(t + 1) + QString::number(n));
    }
    if (!(written && header(headerPrefix(8))))
        return false;

    for (const PackageTable &t : tables) {
        QStringList names;
        for (const PackageColumn &c : t.columns)
            names.append(c.name);
        const bool isCar = t.name == QLatin1String("auto");
        QString reason;
        // The table and column names are the program's own, never the user's.
        QSqlQuery q = run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY id")
                              .arg(names.join(QStringLiteral(", "))
                                       + (isCar ? QStringLiteral(", ") + QLatin1String(packageDriveColumn) : QString()),
                                   t.name, t.plateColumn),
                          {plate}, &reason);
        if (!q.isActive()) {
            if (error)
                *error = QStringLiteral("A(z) %1 tábla nem olvasható, a csomag nem készült el. %2").arg(t.name, reason);
            return false;
        }
        int rowNo = 0;
        while (q.next()) {
            ++rowNo;
            // Only a car that is not a combustion one carries its drive (see packageDriveColumn).
            const QVariant drive = isCar ? q.value(int(t.columns.size())) : QVariant();
            const bool withDrive = isCar && !drive.toString().isEmpty() && drive.toString() != driveName(Drive::Combustion);
            QByteArray b = "INSERT INTO " + t.name.toLatin1() + " (" + names.join(u',').toLatin1()
                + (withDrive ? QByteArray(",") + packageDriveColumn : QByteArray()) + ") VALUES (";
            for (int i = 0; i < t.columns.size(); ++i) {
                const PackageColumn &c = t.columns[i];
                const QVariant v = q.value(i);
                if (i > 0)
                    b += ',';
                auto unfit = [&](const char *what) {
                    if (error)
                        *error = QStringLiteral("A(z) %1 tábla %2. sorának „%3” oszlopa nem %4, a csomag nem "
                                                "készült el. Javítsa az adatot, majd exportáljon újra.")
                                     .arg(t.name)
                                     .arg(rowNo)
                                     .arg(c.name, QString::fromUtf8(what));
                    return false;
                };
                switch (c.form) {
                case ValueForm::Text: {
                    const QString s = v.toString();
                    if (c.nullWhenEmpty && s.isEmpty())
                        b += "null";
                    else
                        appendTextValue(b, s);
                    break;
                }
                case ValueForm::Date: {
                    if (v.isNull() || v.toString().isEmpty()) {
                        b += c.nullWhenEmpty ? "null" : "''";
                        break;
                    }
                    const QDate d = dateFromSql(v);
                    if (!d.isValid())
                        return unfit("dátum");
                    appendTextValue(b, regional::formatDate(d));
                    break;
                }
                case ValueForm::Flag:
                    b += v.toInt() != 0 ? "True" : "False";
                    break;
                case ValueForm::Number: {
                    if (v.isNull())
                        break;
                    bool ok = false;
                    if (c.integer) {
                        const qlonglong n = v.toLongLong(&ok);
                        if (!ok)
                            return unfit("egész szám");
                        b += QByteArray::number(n);
                    } else {
                        const double d = v.toDouble(&ok);
                        if (!ok || !std::isfinite(d))
                            return unfit("szám");
                        b += numberText(d).toLatin1();
                    }
                    break;
                }
                }
            }
            if (withDrive) {
                b += ',';
                appendTextValue(b, drive.toString());
            }
            b += ')';
            // Nothing goes into a package that its own import would refuse.
            PackageRow back;
            QString why;
            PackageError refused;
            if (parseRecordLine(codepage::fromWindows1250(b), &back, &why) && !references(back, &refused))
                why = refused.message;
            if (!why.isEmpty()) {
                if (error)
                    *error = QStringLiteral("A(z) %1 tábla %2. sora nem írható a csomagba, mert a csomag beolvasása "
                                            "nem fogadná el: %3. A csomag nem készült el; javítsa az adatot, majd "
                                            "próbálja újra.")
                                 .arg(t.name)
                                 .arg(rowNo)
                                 .arg(why);
                return false;
            }
            if (!emitPlain(b))
                return false;
        }
        if (q.lastError().isValid()) {
            if (error)
                *error = QStringLiteral("A(z) %1 tábla olvasása félbeszakadt, a csomag nem készült el. %2")
                             .arg(t.name, q.lastError().text());
            return false;
        }
    }
    return true;
}
} // namespace

bool packageBytes(const QString &plate, const QDateTime &made, QByteArray *out, QString *error)
{
    QByteArray file;
    if (!emitPackage(plate, made, [&](const QByteArray &line) { file += line; return true; }, error))
        return false;
    *out = std::move(file);
    return true;
}

bool writePackage(const QString &plate, const QString &path, QString *error, const QDateTime &made)
{
    // Straight from the statements into the checked file: nothing of the car is held whole. A row
    // the writer refuses is said in its own words; a failed write names the file and the reason.
    QString refusal;
    bool writeFailed = false;
    const bool saved = saveFileWith(path, [&](QIODevice &device, QString *) {
        return emitPackage(plate, made, [&](const QByteArray &line) {
            writeFailed = device.write(line) != line.size();
            return !writeFailed;
        }, &refusal);
    }, error);
    if (!saved && !writeFailed && !refusal.isEmpty() && error)
        *error = refusal;
    return saved;
}

} // namespace zirp::exchange
