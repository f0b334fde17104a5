#include "base/settings.h"
#include "base/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace zirp {

namespace {

const QString kSection = QStringLiteral("CONFIG");

const QStringList &keyOrder()
{
    static const QStringList keys{
        "kmforint", "money", "shortmoney", "printpartner", "printliter", "printkm", "printforint",
        "printcommentutazas", "printcommentpartner", "idezet", "csokk_fejlec"};
    return keys;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = codepage::fromWindows1250(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']')) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Key/value pairs of section CONFIG (keys compared without letter case, as Windows does).
QHash<QString, QString> readSection(const QString &path)
{
    QHash<QString, QString> values;
    QString current;
    for (const QString &line : readLines(path)) {
        QString name;
        if (isSectionHeader(line, &name)) {
            current = name;
            continue;
        }
        if (current.compare(kSection, Qt::CaseInsensitive) != 0)
            continue;
        const int eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

int readInt(const QHash<QString, QString> &v, const QString &key, int def)
{
    auto it = v.constFind(key.toLower());
    if (it == v.constEnd())
        return def;
    bool ok = false;
    const int n = it->toInt(&ok);
    return ok ? n : def;
}

bool readBool(const QHash<QString, QString> &v, const QString &key, bool def)
{
    return readInt(v, key, def ? 1 : 0) != 0;
}

QString readText(const QHash<QString, QString> &v, const QString &key, const QString &def)
{
    auto it = v.constFind(key.toLower());
    return it == v.constEnd() ? def : *it;
}

} // namespace

Settings Settings::read(const QString &iniPath)
{
    const auto v = readSection(iniPath);
    Settings s;
    s.kmforint = readInt(v, "kmforint", s.kmforint);
    s.money = readText(v, "money", s.money);
    s.shortmoney = readText(v, "shortmoney", s.shortmoney);
    s.printpartner = readBool(v, "printpartner", s.printpartner);
    s.printliter = readBool(v, "printliter", s.printliter);
    s.printkm = readBool(v, "printkm", s.printkm);
    s.printforint = readBool(v, "printforint", s.printforint);
    s.printcommentutazas = readBool(v, "printcommentutazas", s.printcommentutazas);
    s.printcommentpartner = readBool(v, "printcommentpartner", s.printcommentpartner);
    s.idezet = readBool(v, "idezet", s.idezet);
    s.csokk_fejlec = readBool(v, "csokk_fejlec", s.csokk_fejlec);
    return s;
}

bool Settings::readIdezet(const QString &iniPath)
{
    return readBool(readSection(iniPath), "idezet", false);
}

bool Settings::write(const QString &iniPath) const
{
    auto b = [](bool x) { return x ? QStringLiteral("1") : QStringLiteral("0"); };
    const QStringList values{QString::number(kmforint), money, shortmoney, b(printpartner), b(printliter),
                             b(printkm), b(printforint), b(printcommentutazas), b(printcommentpartner),
                             b(idezet), b(csokk_fejlec)};
    QStringList ours;
    for (int i = 0; i < keyOrder().size(); ++i)
        ours << keyOrder()[i] + u'=' + values[i];

    // Keep every line we do not own: other sections, and unknown keys of CONFIG.
    QStringList out;
    bool inConfig = false;
    bool wroteConfig = false;
    for (const QString &line : readLines(iniPath)) {
        QString name;
        if (isSectionHeader(line, &name)) {
            inConfig = name.compare(kSection, Qt::CaseInsensitive) == 0;
            out << line;
            if (inConfig && !wroteConfig) {
                out << ours;
                wroteConfig = true;
            }
            continue;
        }
        if (inConfig) {
            const int eq = line.indexOf(u'=');
            if (eq > 0 && keyOrder().contains(line.left(eq).trimmed(), Qt::CaseInsensitive))
                continue;
        }
        out << line;
    }
    if (!wroteConfig) {
        out << QLatin1Char('[') + kSection + QLatin1Char(']');
        out << ours;
    }

    QSaveFile f(iniPath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(codepage::toWindows1250(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return f.commit();
}

QString settingsPathFor(const QString &programPath)
{
    QFileInfo fi(programPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ini");
}

} // namespace zirp
