#include "base/regional.h"

#include <QDate>
#include <gtest/gtest.h>
#include <iterator>

namespace {

struct MaskCase {
    const char *mask;
    double value;
    const char *text;
};

// The masks the printouts use: blanks group thousands, the comma is the decimal separator.
const MaskCase kMasks[] = {
    {"#,##0", 0, "0"},
    {"#,##0", 1234567, "1 234 567"},
    {"#,##0", 999.5, "1 000"},
    {"#,##0", -1234, "-1 234"},
    {"#,##0.#0", 1234.5, "1 234,50"},
    {"#,##0.#0", 0, "0,00"},
    {"#,##0.#0", 35.456, "35,46"},
    {"#,##0.#0", -0.004, "0,00"},
    {"#,##0.#0", -12.5, "-12,50"},
    // No digit before the separator when the integer part is zero, and no grouping.
    {"###.#0", 0, ",00"},
    {"###.#0", 0.5, ",50"},
    {"###.#0", 1234.567, "1234,57"},
    {"#.#0", 0, ",00"},
    {"##0.#0", 0, "0,00"},
    {"##0.#0", 1234.5, "1234,50"},
    // '#' decimals are dropped while they are trailing zeros, '0' decimals stay.
    {"#,##0.0#", 1.5, "1,5"},
    {"#,##0.0#", 1.25, "1,25"},
    {"#,##0.0#", 1, "1,0"},
    // Sections positive;negative;zero: negatives print the quoted empty text, zero prints "*".
    {"### ### ###;'';*", 1234567, "1 234 567"},
    {"### ### ###;'';*", 12, "12"},
    {"### ### ###;'';*", 0, "*"},
    {"### ### ###;'';*", 0.3, "*"},
    {"### ### ###;'';*", -5, ""},
    // An empty negative section falls back to the positive one with a minus sign.
    {"#,##0;;'nincs'", -1500, "-1 500"},
    {"#,##0;;'nincs'", 0, "nincs"},
};

TEST(NumberMasks, FormatEveryMaskOfThePrintouts)
{
    for (const MaskCase &c : kMasks) {
        EXPECT_EQ(zirp::regional::formatNumber(c.value, QString::fromUtf8(c.mask)).toStdString(), c.text)
            << "mask " << c.mask << " value " << c.value;
    }
}

// Parsed masks are kept between calls: the same mask after others, and more masks in turn
// than are kept, must still print as the mask says.
TEST(NumberMasks, KeptMasksPrintTheSameInAnyOrder)
{
    for (auto c = std::rbegin(kMasks); c != std::rend(kMasks); ++c) {
        EXPECT_EQ(zirp::regional::formatNumber(c->value, QString::fromUtf8(c->mask)).toStdString(), c->text)
            << "mask " << c->mask << " value " << c->value;
    }
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            const QString mask = QStringLiteral("'%1 '#,##0.#0").arg(i);
            EXPECT_EQ(zirp::regional::formatNumber(1234.5 + i, mask), QStringLiteral("%1 1 %2,50").arg(i).arg(234 + i));
            EXPECT_EQ(zirp::regional::formatNumber(-5, QStringLiteral("### ### ###;'';*")), QString());
        }
    }
}

// The last day's text is kept; a changed regional form is still followed at once.
TEST(NumberMasks, DateFollowsTheShortDateForm)
{
    const QDate day(2024, 2, 29);
    EXPECT_EQ(zirp::regional::formatDate(day), QStringLiteral("2024.02.29"));
    EXPECT_EQ(zirp::regional::formatDate(day), QStringLiteral("2024.02.29"));
    zirp::regional::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(zirp::regional::formatDate(day), QStringLiteral("29/02/2024"));
    zirp::regional::setShortDateFormat(QString());
    EXPECT_EQ(zirp::regional::formatDate(day), QStringLiteral("2024.02.29"));
    EXPECT_EQ(zirp::regional::formatDate(day.addDays(1)), QStringLiteral("2024.03.01"));
    EXPECT_EQ(zirp::regional::formatDate(QDate()), QString());
}

} // namespace

TEST(NumberMasks, GeneralFormatOfDataFiles)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {650, "650"},           {8.25, "8,25"}, {7.0 / 3, "2,33333333333333"}, {-0.5, "-0,5"},
        {1234567, "1234567"},   {0, "0"},       {1e20, "1E20"},               {1.5e-7, "1,5E-7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zirp::regional::formatGeneral(c.value), QString::fromUtf8(c.text)) << c.value;
}
