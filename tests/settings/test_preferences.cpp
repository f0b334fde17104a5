/*
 * Tests checkPreferences, which turns the settings form's typed text into Settings, or names the
 * field at fault (Edit1 for the rate, Edit2 for the currency name, Edit3 for its short form) along
 * with a message. Case tables cover the per-km rate and the currency names, and a last test checks
 * that each print flag reaches its own key.
 */
#include "settings/preferences.h"

#include <gtest/gtest.h>

using namespace zirp;

namespace {

TEST(Preferences, TheRatePerKilometreIsAWholeNumberOfAtMostFourDigits)
{
    struct Case {
        const char *typed;
        bool ok;
        int value;
    } cases[] = {{"9", true, 9},       {"0", true, 0},     {"9999", true, 9999}, {" 12 ", true, 12},
                 {"", false, 0},       {"   ", false, 0},  {"12a", false, 0},    {"-5", false, 0},
                 {"10000", false, 0},  {"3,5", false, 0},  {"٣", false, 0}};
    // Accepted: whole numbers from 0 to 9999, with blanks around them trimmed. Refused: empty
    // text, blanks only, letters, a sign, five digits, a decimal comma and a non-ASCII digit.
    for (const Case &c : cases) {
        PreferencesInput in;
        in.kmforint = QString::fromUtf8(c.typed);
        in.money = QStringLiteral("Forint");
        in.shortmoney = QStringLiteral("Ft");
        const PreferencesCheck r = checkPreferences(in);
        EXPECT_EQ(r.ok(), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(r.settings.kmforint, c.value) << c.typed;
        } else {
            // Every refusal names Edit1 with the same fixed message.
            EXPECT_EQ(r.check.field, QStringLiteral("Edit1"));
            EXPECT_EQ(r.check.message, QStringLiteral("A km-enkénti átalánydíjat egész számként adja meg, legfeljebb négy "
                                                "számjeggyel (például 9)."));
        }
    }
}

TEST(Preferences, CurrencyNamesFitTheSettingsFile)
{
    // The ten-letter name and the nine-digit short form are refused, and an empty pair passes.
    // "Jüan 元" is refused although it is only six characters long, while "Euró" and "€" are
    // accepted.
    struct Case {
        const char *money;
        const char *shortmoney;
        const char *field;  // "" when all is well
    } cases[] = {{"Forint", "Ft", ""},     {"Euró", "€", ""},           {"", "", ""},
                 {"Kilencbetű", "Ft", "Edit2"}, {"Forint", "123456789", "Edit3"}, {"Fo\nrint", "Ft", "Edit2"},
                 {"Jüan 元", "Ft", "Edit2"}};
    for (const Case &c : cases) {
        PreferencesInput in;
        in.kmforint = QStringLiteral("9");
        in.money = QString::fromUtf8(c.money);
        in.shortmoney = QString::fromUtf8(c.shortmoney);
        const PreferencesCheck r = checkPreferences(in);
        // An empty field string marks a case that is expected to pass.
        EXPECT_EQ(r.ok(), *c.field == 0) << c.money << " " << c.shortmoney;
        EXPECT_EQ(r.check.field, QString::fromLatin1(c.field)) << c.money;
        if (r.ok()) {
            EXPECT_EQ(r.settings.money, in.money);
            EXPECT_EQ(r.settings.shortmoney, in.shortmoney);
        } else {
            EXPECT_TRUE(r.check.message.startsWith(QStringLiteral("A fizetőeszköz"))) << r.check.message.toStdString();
        }
    }
}

TEST(Preferences, EveryFlagGoesToItsOwnKey)
{
    PreferencesInput in;
    in.kmforint = QStringLiteral("11");
    in.money = QStringLiteral("Euro");
    in.shortmoney = QStringLiteral("e");
    // The flags alternate, so a value copied onto a neighbouring key would make the tuple differ.
    in.printpartner = false;
    in.printliter = true;
    in.printkm = false;
    in.printforint = true;
    in.printcommentutazas = false;
    in.printcommentpartner = true;
    in.csokk_fejlec = true;
    in.idezet = false;
    const Settings s = checkPreferences(in).settings;
    EXPECT_EQ(std::tuple(s.printpartner, s.printliter, s.printkm, s.printforint, s.printcommentutazas,
                         s.printcommentpartner, s.csokk_fejlec, s.idezet),
              std::tuple(false, true, false, true, false, true, true, false));
}

} // namespace
