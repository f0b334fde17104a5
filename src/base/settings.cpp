/*
 * Reads and writes the program's settings file, an INI file whose CONFIG section holds the
 * settings. Reading detects the encoding from a byte-order mark or from valid UTF-8, decodes the
 * file and splits it into lines, and readSection keeps the first value of each lowercased key. The
 * typed readers then fall back to defaults on missing or malformed values. Writing reads the file
 * again with its encoding, replaces or adds our keys while keeping every other line, and hands the
 * whole text to saveFileWith, so a failed save leaves the old file as it was.
 */
#include "base/settings.h"
#include "base/configkeys.h"
#include "base/codepage.h"
#include "base/savedfile.h"
#include "base/textrules.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QStringList>

namespace zirp {

namespace {

const QString kSection = QStringLiteral("CONFIG");

// The keys Settings::write owns, in the order it writes them. write pairs them by index with its
// list of values, so both lists must keep the same order and count (eleven).
const QStringList &keyOrder()
{
    static const QStringList keys{
        "kmforint", "money", "shortmoney", "printpartner", "printliter", "printkm", "printforint",
        "printcommentutazas", "printcommentpartner", "idezet", "csokk_fejlec"};
    return keys;
}

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark("\xFF\xFE");
const QByteArray kUtf16BeMark("\xFE\xFF");

// How a settings file was written, so that it is written back the same way.
enum class FileEncoding { Windows1250, Utf8, Utf8WithMark, Utf16Le, Utf16Be };

FileEncoding detectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Mark))
        return FileEncoding::Utf8WithMark;
    // Notepad's "Unicode": UTF-16 with its byte-order mark.
    if (bytes.startsWith(kUtf16LeMark))
        return FileEncoding::Utf16Le;
    if (bytes.startsWith(kUtf16BeMark))
        return FileEncoding::Utf16Be;
    // Plain ASCII reads the same either way; non-ASCII bytes that form valid UTF-8 are
    // practically never Windows-1250 text (its accented letters are single high bytes).
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // A file with no mark and no high byte is treated as Windows-1250, which holds ASCII the same
    // way, so it is written back unchanged.
    if (!ascii && codepage::isValidUtf8(bytes))
        return FileEncoding::Utf8;
    return FileEncoding::Windows1250;
}

QString decode(const QByteArray &bytes, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8WithMark:
        // The mark is stripped so it does not become a character of the first key. encode puts it
        // back, so a read and write keeps the file's form.
        return QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    case FileEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case FileEncoding::Utf16Le:
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(kUtf16LeMark.size()));
    case FileEncoding::Utf16Be:
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(kUtf16BeMark.size()));
    case FileEncoding::Windows1250:
        break;
    }
    return codepage::fromWindows1250(bytes);
}

QByteArray encode(const QString &text, FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8WithMark:
        return kUtf8Mark + text.toUtf8();
    case FileEncoding::Utf8:
        return text.toUtf8();
    case FileEncoding::Utf16Le:
        return kUtf16LeMark + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(text));
    case FileEncoding::Utf16Be:
        return kUtf16BeMark + QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text));
    case FileEncoding::Windows1250:
        break;
    }
    return codepage::toWindows1250(text);
}

QStringList readLines(const QString &path, FileEncoding *encoding = nullptr)
{
    // A file that cannot be opened reads as no lines in Windows-1250, so writing then creates a
    // new file in that encoding.
    if (encoding)
        *encoding = FileEncoding::Windows1250;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const FileEncoding found = detectEncoding(bytes);
    if (encoding)
        *encoding = found;
    QString text = decode(bytes, found);
    // CRLF becomes LF before splitting, so lines carry no CR from Windows line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece: "a\nb\n" splits into a, b and an empty piece.
    // Dropping it keeps each rewrite from adding a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    // "[ config ]" also counts, and yields the name "config". The caller must pass a non-null
    // name.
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
        // Lines before the first header have an empty current, and lines of other sections fail
        // the comparison, so only CONFIG lines go on.
        if (current.compare(kSection, Qt::CaseInsensitive) != 0)
            continue;
        const int eq = line.indexOf(u'=');
        // Skips lines without '=' and lines starting with '=', which would give an empty key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // The first value of a key wins, even when a later CONFIG section repeats it.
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
    // A missing key and text that is not an integer, such as "" or "12a", both give the default.
    const int n = it->toInt(&ok);
    return ok ? n : def;
}

// A value outside its field's range counts as malformed: the default, never a negative rate.
int readIntInRange(const QHash<QString, QString> &v, const QString &key, int def, int low, int high)
{
    const int n = readInt(v, key, def);
    return n >= low && n <= high ? n : def;
}

bool readBool(const QHash<QString, QString> &v, const QString &key, bool def)
{
    // Any integer other than 0 is true. Text such as "true" is not an integer, so the default
    // stays.
    return readInt(v, key, def ? 1 : 0) != 0;
}

QString readText(const QHash<QString, QString> &v, const QString &key, const QString &def)
{
    auto it = v.constFind(key.toLower());
    return it == v.constEnd() ? def : *it;
}

// A text setting longer than its field is cut to the field's width, as the settings window
// would have refused the rest; every printout then works with a short text.
QString readTextCut(const QHash<QString, QString> &v, const QString &key, const QString &def, int width,
                    QStringList *cut)
{
    QString text = readText(v, key, def);
    // With width 5, "abcdefg" becomes "abcde" and the key is recorded for the notice.
    if (text.size() > width) {
        text.truncate(width);
        if (cut)
            *cut << key;
    }
    return text;
}

// The settings file as a whole, through the one checked file swap: a full disk or a failed rename
// leaves the old file as it was and is named in `error`.
bool writeIniLines(const QString &iniPath, const QStringList &lines, FileEncoding encoding, QString *error)
{
    // Joining with CRLF plus one final CRLF gives exactly the same lines back through readLines.
    const QByteArray bytes = encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), encoding);
    return saveFileWith(
        iniPath,
        [&](QIODevice &device, QString *) { return device.write(bytes) == bytes.size(); },
        error);
}

} // namespace

Settings Settings::read(const QString &iniPath, QString *notice)
{
    const auto v = readSection(iniPath);
    Settings s;
    QStringList cut;
    // A value outside 0..kMaxKmforint, like one that does not parse, keeps the default already in
    // s.
    s.kmforint = readIntInRange(v, "kmforint", s.kmforint, 0, kMaxKmforint);
    s.money = readTextCut(v, "money", s.money, kMaxMoneyLength, &cut);
    s.shortmoney = readTextCut(v, "shortmoney", s.shortmoney, kMaxShortMoneyLength, &cut);
    // Only money and shortmoney can be cut, so an empty notice means neither was longer than its
    // width.
    if (notice)
        *notice = cut.isEmpty() ? QString() : settingsCutNotice(iniPath, cut);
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
    // Reads just this one flag, false when it is missing or not an integer, without building a
    // whole Settings.
    return readBool(readSection(iniPath), "idezet", false);
}

QString Settings::problem() const
{
    if (kmforint < 0 || kmforint > kMaxKmforint)
        return QStringLiteral("A km-enkénti átalánydíj 0 és 9 999 közötti egész szám lehet. Kérem javítsa!");
    // kmforint is checked first, then money, then shortmoney. The first problem found is returned;
    // an empty text means every value can be written.
    return textSettingProblem(money).isEmpty() ? textSettingProblem(shortmoney) : textSettingProblem(money);
}

QString settingsCutNotice(const QString &iniPath, const QStringList &keys)
{
    return QStringLiteral("A beállítások fájljában (%1) a(z) %2 értéke hosszabb a megengedettnél (legfeljebb %3 "
                          "karakter); a program csak az elejét használja. A Beállítások ablakban javíthatja.")
        .arg(iniPath, keys.join(QStringLiteral(", ")))
        .arg(kMaxMoneyLength);
}

QString textSettingProblem(const QString &text)
{
    // A value with a line break would split its key=value line in the file, and the rest would be
    // lost on reading.
    if (firstLineOf(text) != text)
        return QStringLiteral("A beállítás szövege nem tartalmazhat sortörést. Kérem javítsa!");
    // The file is written in Windows-1250 whenever it was so or did not yet exist, so every
    // character must fit that code page.
    if (!codepage::fitsWindows1250(text))
        return QStringLiteral("A(z) „%1” szövegben olyan karakter van, amelyet a beállítások fájlja (Windows-1250 "
                              "kódlap) nem tud tárolni. Kérem csak magyar és közép-európai betűket használjon!")
            .arg(text);
    return QString();
}

bool Settings::write(const QString &iniPath) const
{
    // Nothing unchecked reaches the file: a value the file cannot hold keeps the file as it was.
    if (!problem().isEmpty())
        return false;
    auto b = [](bool x) { return x ? QStringLiteral("1") : QStringLiteral("0"); };
    // Follows keyOrder index by index: kmforint, money, shortmoney, then the eight flags as 1 or
    // 0.
    const QStringList values{QString::number(kmforint), money, shortmoney, b(printpartner), b(printliter),
                             b(printkm), b(printforint), b(printcommentutazas), b(printcommentpartner),
                             b(idezet), b(csokk_fejlec)};
    QStringList ours;
    for (int i = 0; i < keyOrder().size(); ++i)
        ours << keyOrder()[i] + u'=' + values[i];

    // Keep every line we do not own: other sections, and unknown keys of CONFIG. A file that
    // has CONFIG more than once (an older copy appended one) gets one section again: the
    // first, with the foreign lines of the later ones moved into it.
    FileEncoding encoding = FileEncoding::Windows1250;
    // Keeps the file's own encoding. A missing file gives no lines and Windows-1250.
    const QStringList lines = readLines(iniPath, &encoding);
    QStringList out;
    QStringList configForeign;
    qsizetype configAt = -1;
    bool inConfig = false;
    for (const QString &line : lines) {
        QString name;
        if (isSectionHeader(line, &name)) {
            inConfig = name.compare(kSection, Qt::CaseInsensitive) == 0;
            if (inConfig) {
                // Only the first CONFIG header is kept, and configAt marks the line right after it
                // where the section's lines go. Later CONFIG headers are dropped, but their lines
                // still reach configForeign.
                if (configAt < 0) {
                    out << line;
                    configAt = out.size();
                }
                continue;
            }
            out << line;
            continue;
        }
        if (inConfig) {
            const int eq = line.indexOf(u'=');
            // A CONFIG line whose key, compared without letter case, is in keyOrder is dropped and
            // rewritten from the values. Every other line, blank ones included, is kept in
            // configForeign.
            if (!(eq > 0 && keyOrder().contains(line.left(eq).trimmed(), Qt::CaseInsensitive)))
                configForeign << line;
            continue;
        }
        out << line;
    }
    // No CONFIG header in the file, or no file at all: the section is appended at the end.
    if (configAt < 0) {
        out << QLatin1Char('[') + kSection + QLatin1Char(']');
        configAt = out.size();
    }
    // Our keys first, as always, then the section's other lines.
    const QStringList section = ours + configForeign;
    // Inserting at configAt + i keeps the order. With configAt 3, section[0] lands at 3 and
    // section[1] at 4, and the lines after them move down.
    for (qsizetype i = 0; i < section.size(); ++i)
        out.insert(configAt + i, section.at(i));

    // The failure reason is not passed on, so the caller learns only true or false.
    return writeIniLines(iniPath, out, encoding, nullptr);
}

std::optional<QString> readSettingsKey(const QString &iniPath, const QString &key)
{
    const QHash<QString, QString> values = readSection(iniPath);
    const auto it = values.constFind(key.toLower());
    // nullopt separates a missing key from one set to an empty value.
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

QString settingsPathForDatabase(const QString &databasePath)
{
    const QFileInfo fi(databasePath);
    const QString folder = fi.absolutePath() + QLatin1Char('/');
    const QString name = fi.fileName();
    // Examples: rdb.zsd gives zirpenda.ini and ceg.zsd gives ceg.ini. zirpenda.zsd gives
    // zirpenda.zsd.ini, so it does not share rdb.zsd's file, and data.db gives data.db.ini.
    if (name == QLatin1String("rdb.zsd"))
        return folder + QStringLiteral("zirpenda.ini");
    // qMin keeps chopped in range for names shorter than four characters. ".zsd" leaves an empty
    // base and falls through to ".zsd.ini".
    const QString base = name.chopped(qMin<qsizetype>(name.size(), 4));
    if (name.endsWith(QLatin1String(".zsd"), Qt::CaseInsensitive) && !base.isEmpty()
        && base.compare(QLatin1String("zirpenda"), Qt::CaseInsensitive) != 0)
        return folder + base + QStringLiteral(".ini");
    return folder + name + QStringLiteral(".ini");
}

QString readConfigValue(const QString &iniPath, const QString &key)
{
    // A missing key and an empty value both give an empty text.
    return readSettingsKey(iniPath, key).value_or(QString());
}

bool writeConfigValues(const QString &iniPath, const QList<QPair<QString, QString>> &values, QString *error)
{
    FileEncoding encoding = FileEncoding::Windows1250;
    QStringList lines = readLines(iniPath, &encoding);
    QList<bool> written(values.size(), false);
    qsizetype sectionEnd = -1;
    bool inConfig = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionHeader(lines[i], &name)) {
            // sectionEnd is set at the header after the first CONFIG section. Keys in later CONFIG
            // sections are still replaced in place.
            if (inConfig && sectionEnd < 0)
                sectionEnd = i;
            inConfig = name.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inConfig)
            continue;
        const int eq = lines[i].indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = lines[i].left(eq).trimmed();
        for (qsizetype k = 0; k < values.size(); ++k) {
            // Each requested key replaces only its first matching line, written with the caller's
            // spelling of the key. A repeated line keeps its old value.
            if (!written[k] && key.compare(values[k].first, Qt::CaseInsensitive) == 0) {
                lines[i] = values[k].first + u'=' + values[k].second;
                written[k] = true;
            }
        }
    }
    // A CONFIG section that runs to the end of the file ends after the last line.
    if (inConfig && sectionEnd < 0)
        sectionEnd = lines.size();
    // Without a CONFIG header one is appended, and the new keys follow it directly.
    if (sectionEnd < 0) {
        lines << QLatin1Char('[') + kSection + QLatin1Char(']');
        sectionEnd = lines.size();
    }
    // New keys after the section's last key, before the blank lines that part it from the next.
    while (sectionEnd > 0 && lines[sectionEnd - 1].trimmed().isEmpty())
        --sectionEnd;
    // Example: for [CONFIG], a=1, a blank line, [X], sectionEnd starts at 3 and steps back past
    // the blank to 2, so a new b=2 lands right after a=1. Each insert moves sectionEnd on, so new
    // keys keep the caller's order.
    for (qsizetype k = 0; k < values.size(); ++k) {
        if (!written[k])
            lines.insert(sectionEnd++, values[k].first + u'=' + values[k].second);
    }
    // Here the failure reason reaches the caller through error.
    return writeIniLines(iniPath, lines, encoding, error);
}

} // namespace zirp
