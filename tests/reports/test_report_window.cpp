// The report selection window driven as a user does: clicks on the lists and the buttons.
#include "base/ui/prompt.h"
#include "base/ui/radiogroup.h"
#include "base/engine/report.h"
#include "reports/ui/reportselectionwindow.h"
#include "reportfixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace zirp;
using zirp::test::addTrip;

namespace {

// Fixture for the selection window: three cars, where ABC123 has trips and a refuelling, REF001
// has only a refuelling, and URES01 has no rows.
class ReportWindow : public zirp::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addReportCar("ABC123");
        test::addReportCar("REF001");
        test::addReportCar("URES01");
        // The trips fall in 2006.01, 2006.11 and 2007.02. That gives quarters 1 and 4 of 2006 and
        // quarter 1 of 2007, and the years 2006 and 2007.
        addTrip({.date = "2006-01-20", .km = 10, .forint = 300});
        addTrip({.date = "2006-11-03", .km = 20, .forint = 600});
        addTrip({.date = "2007-02-01", .km = 30, .forint = 900});
        // This refuelling is in 2006.11, a month the trips already cover, so the union of months
        // for all expenses stays at three.
        test::addRefuelling("ABC123", "2006-11-10", 30, 15000);
        test::addRefuelling("REF001", "2008-04-10", 30, 15000);
        // Every print from the window goes to this one file, which previewText reads.
        report::Report::setPreviewCaptureFile(dir.filePath("preview.pdf"));
    }
    void TearDown() override
    {
        report::Report::setPreviewCaptureFile(QString());
        DbTest::TearDown();
    }

    static void clickItem(QListWidget *list, const QString &text)
    {
        // An exact match is required, and the text must occur exactly once. Because the helper
        // returns void, ASSERT_EQ only leaves the helper, not the test.
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // The item is scrolled into view first, so its visual rectangle lies inside the viewport
        // when the click lands at its centre.
        list->scrollToItem(items.first());
        // The click goes to the viewport, as a user's would, so the list's own selection handling
        // runs.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }
    static void clickRadio(RadioGroup *group, const QString &text)
    {
        // indexOf gives -1 for a text that is not among the group's items, and the assertion stops
        // there.
        const int i = int(group->items().indexOf(text));
        ASSERT_GE(i, 0) << text.toStdString();
        // Clicks the button itself rather than setting the index, so the group's click handling
        // decides the new state.
        QTest::mouseClick(group->button(i), Qt::LeftButton);
    }
    static QStringList texts(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QString previewText() const { return test::pdfText(dir.filePath("preview.pdf")); }

    QTemporaryDir dir;
};

// What the four steps show after each user action.
struct StepState {
    // Each field is compared by expectState against the window's content choice, period kind
    // choice, period list and print button.
    bool contentEnabled;
    QStringList contents;
    // The kind index uses -1 for none too. In the steps, "Egy teljes évre" is 0, "Egy negyedévre"
    // is 1 and "Egy hónapra" is 2.
    int content;  // chosen index, -1 none
    bool kindEnabled;
    int kind;
    bool periodsEnabled;
    QStringList periods;
    bool printEnabled;
};

void expectState(const ReportSelectionWindow &w, const StepState &s)
{
    // Reads the window's public widgets directly, so a step fails on the first field that differs.
    EXPECT_EQ(w.contentChoice->isEnabled(), s.contentEnabled);
    EXPECT_EQ(w.contentChoice->items(), s.contents);
    EXPECT_EQ(w.contentChoice->itemIndex(), s.content);
    EXPECT_EQ(w.periodKindChoice->isEnabled(), s.kindEnabled);
    EXPECT_EQ(w.periodKindChoice->itemIndex(), s.kind);
    EXPECT_EQ(w.periodList->isEnabled(), s.periodsEnabled);
    // The period list is compared by its texts in order.
    QStringList periods;
    for (int i = 0; i < w.periodList->count(); ++i)
        periods << w.periodList->item(i)->text();
    EXPECT_EQ(periods, s.periods);
    EXPECT_EQ(w.printButton->isEnabled(), s.printEnabled);
}

TEST_F(ReportWindow, StepsAreEnabledInOrderAndEarlierChoicesResetLaterOnes)
{
    ReportSelectionWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), "Könyvelt adatok nyomtatása");
    // The plates are listed in this order, and none is selected when the window opens.
    EXPECT_EQ(texts(w.plateList), QStringList({"ABC123", "REF001", "URES01"}));
    EXPECT_TRUE(w.plateList->selectedItems().isEmpty());

    const QStringList all = {"Útnyilvántartás", "Tankolás", "Minden kiadás"};
    struct Step {
        const char *action;
        std::function<void()> act;
        StepState expected;
    };
    // The steps run in order on one window, so each one starts from the state the previous one
    // left.
    const Step steps[] = {
        {"shown", [] {}, {false, {}, -1, false, -1, false, {}, false}},
        {"car chosen", [&] { clickItem(w.plateList, "ABC123"); }, {true, all, -1, false, -1, false, {}, false}},
        {"content chosen", [&] { clickRadio(w.contentChoice, "Útnyilvántartás"); },
         {true, all, 0, true, -1, false, {}, false}},
        {"months", [&] { clickRadio(w.periodKindChoice, "Egy hónapra"); },
         {true, all, 0, true, 2, true, {"2006.01", "2006.11", "2007.02"}, false}},
        {"quarters", [&] { clickRadio(w.periodKindChoice, "Egy negyedévre"); },
         {true, all, 0, true, 1, true, {"2006. 1. negyedév", "2006. 4. negyedév", "2007. 1. negyedév"}, false}},
        {"years", [&] { clickRadio(w.periodKindChoice, "Egy teljes évre"); },
         {true, all, 0, true, 0, true, {"2006", "2007"}, false}},
        {"period chosen", [&] { clickItem(w.periodList, "2007"); },
         {true, all, 0, true, 0, true, {"2006", "2007"}, true}},
        {"other content", [&] { clickRadio(w.contentChoice, "Tankolás"); },
         {true, all, 1, true, -1, false, {}, false}},
        {"union of months", [&] {
             // All expenses lists the union of periods, so REF001's or ABC123's extra months would
             // appear here. For ABC123 the refuelling month is already among the trip months.
             clickRadio(w.contentChoice, "Minden kiadás");
             clickRadio(w.periodKindChoice, "Egy hónapra");
         },
         {true, all, 2, true, 2, true, {"2006.01", "2006.11", "2007.02"}, false}},
        {"period chosen again", [&] { clickItem(w.periodList, "2006.11"); },
         {true, all, 2, true, 2, true, {"2006.01", "2006.11", "2007.02"}, true}},
        {"other car", [&] { clickItem(w.plateList, "REF001"); },
         {true, {"Tankolás", "Minden kiadás"}, -1, false, -1, false, {}, false}},
        {"car without rows", [&] { clickItem(w.plateList, "URES01"); }, {true, {}, -1, false, -1, false, {}, false}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.action);
        s.act();
        expectState(w, s.expected);
    }
    // The owner label shows the fixture's owner and car text after the last click.
    EXPECT_EQ(w.ownerLabel->text(), "Teszt Elek (Opel Astra)");
    // None of the steps may show a prompt.
    EXPECT_TRUE(prompt::shown().isEmpty());

    // The window fits a small screen with its buttons.
    EXPECT_LE(w.frameGeometry().width(), 1366);
    EXPECT_LE(w.frameGeometry().height(), 768);
}

TEST_F(ReportWindow, PrintDispatchAsksForAWholeYearExceptAllExpenses)
{
    ReportSelectionWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    clickItem(w.plateList, "ABC123");
    // Asked only for a whole-year trip log or refuelling print. Yes prints the data rows and No
    // prints the yearly summary.
    const QString question = "Éves adatsort kíván nyomtatni, vagy éves összesítőt? (Adatsor=Igen, Összesítő=Nem)";
    struct Case {
        const char *content;
        const char *kind;
        const char *period;
        bool asks;
        bool answer;
        const char *title;
    };
    // Each case runs on the same window with ABC123 chosen. Only year-wide trip logs and
    // refuellings ask the question, while all expenses and month or quarter periods print without
    // asking.
    const Case cases[] = {
        {"Útnyilvántartás", "Egy teljes évre", "2006", true, true, "2006 évi útnyilvántartása"},
        {"Útnyilvántartás", "Egy teljes évre", "2006", true, false, "gépjármű 2006 éves összesítője"},
        {"Útnyilvántartás", "Egy hónapra", "2006.11", false, false, "2006.11 havi útnyilvántartása"},
        {"Tankolás", "Egy teljes évre", "2006", true, false, "tankolásainak 2006 éves összesítője"},
        {"Tankolás", "Egy teljes évre", "2006", true, true, "tankolásai a(z) 2006. évre"},
        {"Tankolás", "Egy hónapra", "2006.11", false, false, "tankolásai a(z) 2006.11 hónapra"},
        {"Minden kiadás", "Egy teljes évre", "2007", false, false, "2007 évi kiadásai"},
        {"Minden kiadás", "Egy hónapra", "2006.11", false, false, "2006.11 havi kiadásai"},
        {"Útnyilvántartás", "Egy negyedévre", "2006. 4. negyedév", false, false,
         "2006. 4. negyedévi útnyilvántartása"},
        {"Tankolás", "Egy negyedévre", "2006. 4. negyedév", false, false, "tankolásai a(z) 2006. 4. negyedévre"},
        {"Minden kiadás", "Egy negyedévre", "2006. 4. negyedév", false, false, "2006. 4. negyedévi kiadásai"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.content) + " " + c.period + (c.answer ? " yes" : " no"));
        clickRadio(w.contentChoice, QString::fromUtf8(c.content));
        clickRadio(w.periodKindChoice, QString::fromUtf8(c.kind));
        clickItem(w.periodList, QString::fromUtf8(c.period));
        // Old prompts and the old preview are removed, so the checks below see only this print's
        // output.
        prompt::clearShown();
        QFile::remove(dir.filePath("preview.pdf"));
        // The yearly question comes first, so its answer is queued ahead of the check's answer.
        if (c.asks)
            prompt::queueAnswer(c.answer);
        // A trip log is checked first; the 2006 trips have no fuel price, so it asks whether to
        // print anyway (yes here).
        const bool checked = QString::fromUtf8(c.title).contains(QStringLiteral("útnyilvántartása"));
        if (checked)
            prompt::queueAnswer(true);
        const int before = report::Report::previewCount();
        QTest::mouseClick(w.printButton, Qt::LeftButton);
        // Every case, with or without questions, opens exactly one preview.
        EXPECT_EQ(report::Report::previewCount(), before + 1);
        QStringList asked = c.asks ? QStringList{question} : QStringList{};
        if (checked) {
            // The check's prompt comes after the yearly question when both are asked.
            ASSERT_EQ(prompt::shownTexts().size(), asked.size() + 1);
            EXPECT_TRUE(prompt::shownTexts().last().startsWith(QStringLiteral("Az ellenőrzés")));
            asked << prompt::shownTexts().last();
        }
        EXPECT_EQ(prompt::shownTexts(), asked);
        // The preview's title shows which printout was chosen.
        EXPECT_TRUE(previewText().contains(QString::fromUtf8(c.title))) << previewText().toStdString();
        // The choice stays for another print.
        EXPECT_TRUE(w.printButton->isEnabled());
        // The period picked before printing stays selected afterwards.
        EXPECT_EQ(w.periodList->selectedItems().value(0)->text(), QString::fromUtf8(c.period));
    }
}

TEST_F(ReportWindow, AltF4LeavesTheWindowOpen)
{
    ReportSelectionWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Alt+F4 does not close the window, while the leave button does.
    QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.leaveButton, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
