#pragma once
#include "data/period.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zirp::reports {

using zirp::Period;
using zirp::PeriodKind;

// What the report selection prints: the contents in the order they are offered.
enum class Content { TripLog, Refuelling, Service, Vignette, AllExpenses };

QString contentText(Content c);  // "Útnyilvántartás", "Tankolás", "Szervíz", "Autópálya matrica", "Minden kiadás"
std::optional<Content> contentFromText(const QString &text);

// Everything a report needs to know of the choice; reports get it as a value.
struct ReportSelection {
    QString plate;
    Content content = Content::TripLog;
    Period period;
};

// The contents a car has rows for, in offering order, "Minden kiadás" last when any.
// A failing statement ends the list where it is (`error` says why).
QList<Content> contentsFor(const QString &plate, QString *error = nullptr);

// The periods of a car's rows of a content: years as yyyy, quarters as "yyyy. n. negyedév",
// months as yyyy.mm, ascending and without repeats; for all expenses the union of the four tables.
QStringList periodsFor(const QString &plate, Content content, PeriodKind kind, QString *error = nullptr);

// The condition of a period over a table's `datum`: "datum BETWEEN ? AND ?" with these binds.
// The stored dates are ISO texts, so a text range selects exactly the days of the period.
QString periodConditionSql(const QString &column = QStringLiteral("datum"));
QVariantList periodBinds(const Period &period);

// The ten printouts of the selection window.
enum class Routine {
    TripLog, TripSummary,
    RefuellingListing, RefuellingSummary,
    ServiceListing, ServiceSummary,
    VignetteListing, VignetteSummary,
    MonthExpenses, YearExpenses,
};

// Whether printing asks "data rows or summary?" first: a whole year of anything but all expenses.
bool asksRowsOrSummary(Content content, PeriodKind kind);
QString rowsOrSummaryQuestion();
// The printout for a choice; `rows` is the answer to the question (Yes = rows), when asked.
Routine routineFor(Content content, PeriodKind kind, bool rows);

// Title of a register listing of a period: "A(z) ABC123 rendszámú gépjármű tankolásai a(z)
// 2006. évre", "... 2006. 1. negyedévre" or "... 2006.11 hónapra". Empty for the trip log and all expenses.
QString listingTitle(Content content, const QString &plate, const Period &period);

// "Január" .. "December"; month 1..12.
QString monthName(int month);

// "azaz " + the amount in words + " " + the currency's long name.
QString amountLine(qint64 amount, const QString &money);

// Whole number of a sum, a half going to the even neighbour. Sums of stored decimals carry
// binary noise (0.1 + 0.4), so they are settled to micro-units before the half is judged.
qint64 roundHalfEven(double value);

} // namespace zirp::reports
