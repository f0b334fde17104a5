/*
 * Spells a whole amount in Hungarian words for printed totals. The value is cut to its whole part
 * and its lowest twelve digits, then split into groups of three digits from the right. Each group
 * is built from hundreds, tens and ones and gets its group name: none, "ezer", "millió" or
 * "milliárd". A negative input gets "minusz", and zero or a non-finite input gives "nulla".
 */
#include "reports/amount_words.h"

#include <cmath>

namespace zirp {

namespace {
const QStringView kOnes[10] = {u"", u"egy", u"kettő", u"három", u"négy", u"öt", u"hat", u"hét", u"nyolc", u"kilenc"};
const QStringView kExactTens[10] = {u"", u"tíz", u"húsz", u"harminc", u"negyven",
                                        u"ötven", u"hatvan", u"hetven", u"nyolcvan", u"kilencven"};
const QStringView kTensBeforeOnes[10] = {u"", u"tizen", u"huszon", u"harminc", u"negyven",
                                             u"ötven", u"hatvan", u"hetven", u"nyolcvan", u"kilencven"};
const QStringView kGroupNames[5] = {u"", u"", u"ezer", u"millió", u"milliárd"};
} // namespace

QString amountInWords(double x)
{
    // Truncate toward zero; only the lowest twelve digits are spoken, so take the value
    // modulo 10^12 before it goes anywhere near an integer type (also keeps huge inputs safe).
    const double magnitude = std::fmod(std::trunc(std::fabs(x)), 1e12);
    // An infinite or NaN input leaves fmod with NaN, so it is spoken as "nulla" before any
    // conversion to an integer.
    if (!std::isfinite(magnitude))
        return QStringLiteral("nulla");
    qint64 n = qint64(magnitude);

    QString result;
    // Four groups are enough because the magnitude is below 10^12. A group that is all zeros adds
    // nothing, so 1000 is "egyezer".
    for (int group = 1; group <= 4 && n > 0; ++group) {
        const int value = int(n % 1000);
        n /= 1000;
        const int h = value / 100, t = (value / 10) % 10, o = value % 10;

        QString words = kOnes[h].toString();
        if (h > 0)
            words += QStringLiteral("száz");
        // The tens take their joining form only before a non-zero ones digit: 15 gives "tizenöt",
        // while 20 stays "húsz".
        words += o > 0 ? kTensBeforeOnes[t] : kExactTens[t];
        words += kOnes[o];
        if (words.isEmpty())
            continue;
        // For 2500 the first group gives "ötszáz" and the thousands group (2) gives
        // "kettőezer-ötszáz". For 1500 the thousands value is 1, so it becomes "egyezerötszáz"
        // with no hyphen.
        if (group == 2 && !result.isEmpty() && value > 1)
            result = words + QStringLiteral("ezer-") + result;
        else
            result = words + kGroupNames[group].toString() + result;
    }
    if (result.isEmpty())
        return QStringLiteral("nulla");
    return x < 0 ? QStringLiteral("minusz ") + result : result;
}

} // namespace zirp
