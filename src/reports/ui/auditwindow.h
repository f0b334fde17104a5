#pragma once
#include "base/ui/commanddialog.h"
#include "base/engine/report.h"
#include "reports/auditcheck.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zirp {

class CarList;
class RadioGroup;

namespace reports {
// The check's findings on paper: the title, then one row per finding (days and text).
class AuditReport : public report::Report {
public:
    AuditReport(const QString &plate, const QString &periodText, const QList<AuditFinding> &findings);
};
} // namespace reports

// "Ellenőrzés": a car and a period (a year, a quarter or a month of its trips), the check of zirp_core, its
// findings listed (car, days, what was found and what to do) and printable.
class AuditWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit AuditWindow(QWidget *parent = nullptr);

    QListWidget *plateList;
    RadioGroup *periodKindChoice;  // a year, a quarter or a month
    QListWidget *periodList;
    QTableWidget *findingsGrid;
    QLabel *findingsCountLabel;
    QPushButton *checkButton, *repriceButton, *printButton, *leaveButton;

    // Shows findings already made (the trip log's check before printing).
    void showFindings(const QString &plate, const QString &periodText, const QList<reports::AuditFinding> &findings);

public slots:
    void onCheckClicked();
    // "Újraárazás": the period's trips priced again from the prices stored now, after a preview.
    void onRepriceClicked();
    void onPrintClicked();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillPeriods();
    // The chosen car and period, or a message and nothing.
    bool chosen(QString *plate, QString *periodText, DateRange *range);

    CarList *m_cars;
    QString m_plate, m_period;
    QList<reports::AuditFinding> m_findings;
    bool m_preloaded = false;
};

} // namespace zirp
