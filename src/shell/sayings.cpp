/*
 * Reads the sayings file, picks the day's saying with a caller-supplied random engine, and wraps
 * it in the message box text.
 */
#include "shell/sayings.h"

#include "base/uniformdraw.h"

#include <QFile>

namespace zirp {

QStringList loadSayings(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    // Trimming each line after splitting on '\n' also drops a trailing carriage return, so files
    // with either line ending give the same lines.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

int pickSayingIndex(int count, std::mt19937 &rng)
{
    if (count < 2)
        return -1;
    // With count 5, the bounds passed are 0 and 3.
    return drawUniform(rng, 0, count - 2);
}

QString sayingMessage(const QString &saying)
{
    return QStringLiteral("A mai napra rendelt szólásunk/idézetünk/aranyköpésünk:\n\r\n\r") + saying
        + QStringLiteral("\n\r\n\r")
        + QStringLiteral("A fenti mondat elolvasása miatt okozott szellemi, lelki károsodásokért a program szerzője "
                         "felelősséget nem vállal!");
}

} // namespace zirp
