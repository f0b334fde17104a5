#pragma once
#include "data/database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace zirp {

// The kinds of period a choice can name, in the order the windows' radio groups offer them:
// the report and check windows offer the first three, automatic booking all but Range.
enum class PeriodKind { Year = 0, Quarter = 1, Month = 2, Week = 3, Day = 4,
                        Range = 5 };  // any first..last days, both included (batch work)

// A calendar year, quarter or month as the period lists show it: "2024", "2024. 1. negyedév",
// "2024.03".
struct Period {
    PeriodKind kind = PeriodKind::Year;
    QString text;

    bool isValid() const;
    int year() const;
    int quarter() const;  // 1..4 for a quarter, else 0
    int month() const;    // 1..12 for a month, else 0
    DateRange range() const;  // the period's first and last day; null dates when not valid

    // A period from its list text or the command line's form ("2024", "2024.03", "2024Q1");
    // nothing when the text is none of them.
    static std::optional<Period> fromText(const QString &text);
};

// "2024. 1. negyedév"
QString quarterText(int year, int quarter);

// First and last day of the year, quarter, month, week or day around `day`, both included.
// A week runs from its Monday to the following Monday: eight days.
DateRange periodBounds(PeriodKind kind, const QDate &day);

} // namespace zirp
