/*
 * Validates the preferences form and turns it into Settings. checkPreferences checks the km fee
 * first, then the currency name and its short form. It returns at the first problem with a
 * PreferencesCheck that carries only the refusal. When every check passes, it copies the form's
 * fields into the returned settings, with the fee parsed to an int.
 */
#include "settings/preferences.h"
#include "base/codepage.h"

namespace zirp {

namespace {

// A currency name lands in a one-line key of a Windows-1250 file.
bool fitsSettingsFile(const QString &text)
{
    // Control characters such as a line break, and Unicode noncharacters, are refused before the
    // code page test.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.isNonCharacter())
            return false;
    }
    return codepage::fitsWindows1250(text);
}

// A refusal carries the check and default-constructed settings.
PreferencesCheck refuse(const InputCheck &check)
{
    PreferencesCheck c;
    c.check = check;
    return c;
}

} // namespace

PreferencesCheck checkPreferences(const PreferencesInput &in)
{
    const QString km = in.kmforint.trimmed();
    // Accepts 1 to 4 ASCII digits after trimming: " 12 " gives 12, while "", "12345", "-5" and
    // "1.5" are refused. The largest value, 9999, fits toInt.
    bool digitsOnly = !km.isEmpty() && km.size() <= 4;
    for (const QChar c : km)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    if (!digitsOnly)
        return refuse(InputCheck::refuse(QStringLiteral("Edit1"),
                      QStringLiteral("A km-enkénti átalánydíjat egész számként adja meg, legfeljebb négy számjeggyel "
                                     "(például 9).")));
    // References to the two currency fields, paired with their form field ids and Hungarian
    // subjects, checked in this order.
    const struct {
        const QString &text;
        const char *field;
        const char *what;
    } names[] = {{in.money, "Edit2", "A fizetőeszköz neve"}, {in.shortmoney, "Edit3", "A fizetőeszköz rövidítése"}};
    for (const auto &n : names) {
        const QString field = QLatin1String(n.field);
        // The subject literals contain accented letters, so they are decoded as UTF-8.
        const QString what = QString::fromUtf8(n.what);
        // The width check runs before the character check, so a name that is too long gets the
        // width message even when it also holds a control character.
        const InputCheck width = checkWidth(field, n.text, 8, what);
        if (!width.ok())
            return refuse(width);
        if (!fitsSettingsFile(n.text))
            return refuse(InputCheck::refuse(field, what + QStringLiteral(" olyan karaktert tartalmaz, amelyet a "
                                                                          "beállítások file-ja nem tud tárolni. Használjon "
                                                                          "betűket, számokat vagy írásjeleket.")));
    }

    PreferencesCheck c;
    Settings &s = c.settings;
    // This parse cannot fail, because km holds only 1 to 4 digits here.
    s.kmforint = km.toInt();
    s.money = in.money;
    s.shortmoney = in.shortmoney;
    s.printpartner = in.printpartner;
    s.printliter = in.printliter;
    s.printkm = in.printkm;
    s.printforint = in.printforint;
    s.printcommentutazas = in.printcommentutazas;
    s.printcommentpartner = in.printcommentpartner;
    s.idezet = in.idezet;
    s.csokk_fejlec = in.csokk_fejlec;
    return c;
}

} // namespace zirp
