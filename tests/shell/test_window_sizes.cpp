/*
 * Opens each window the program offers, on a database holding one fuel price, two cars and forty
 * partners, and checks it in several states: that it fits a 1366 by 698 screen, that no visible
 * widget overlaps a sibling, leaves its parent or is too small for its text, and how Enter and
 * Escape act. Each test walks commandWindows(), skips entries whose create returns null, shows the
 * dialog and drives some window types through their pages, checking after each step. check()
 * measures a window, drawnOver() with placedBy() and describe() finds and names layout faults, and
 * enterInEveryField() presses Enter field by field.
 */
#include "base/ui/prompt.h"
#include "booking/ui/manualbookingwindow.h"
#include "common/testdb.h"
#include "common/windowdriver.h"
#include "generation/ui/generationwindow.h"
#include "reports/ui/auditwindow.h"
#include "registers/ui/priceimportwindow.h"
#include "base/ui/carselectpage.h"
#include "base/ui/radiogroup.h"
#include "base/ui/registerwindow.h"
#include "registers/ui/destinationswindow.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/windows.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QTableWidget>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <memory>

using namespace zirp;

namespace {

// The smallest laptop screen in use, less a title bar and a task bar.
constexpr int kScreenWidth = 1366;
// 768 - 30 - 40 leaves 698 pixels of height, while the width keeps the full 1366; check() compares
// against both.
constexpr int kUsableHeight = 768 - 30 - 40;

// Fixture that adds rows to DbTest's database before each test, so the windows open with cars,
// partners and a fuel price to show.
class WindowSizeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::addFuelPrice(1, QStringLiteral("95-ös ólommentes"), QStringLiteral("2005-03-01"),
                           QStringLiteral("2099-12-31"), 450);
        test::addCar(QStringLiteral("ABC123"));
        test::addCar(QStringLiteral("XYZ987"));
        // Forty partners for ABC123; the third argument cycles 2 to 11 and the fourth runs 10 to
        // 49, so i = 13 gives "Partner 13 Kft.", 5 and 23.
        for (int i = 0; i < 40; ++i)
            test::addPartner(QStringLiteral("ABC123"), QStringLiteral("Partner %1 Kft.").arg(i), 2 + i % 10, 10 + i);
    }

    // Checks the window as it is now; with ZIRP_WINDOW_SHOTS set, also keeps a picture of it there.
    void check(QWidget *w, const QString &state)
    {
        // Pending layout and resize events are handled first, so a window just shown or switched
        // to another page reports its settled size, not the one before the change.
        QCoreApplication::processEvents();
        // frameGeometry adds the window frame where a window manager draws one; expandedTo keeps
        // the larger of each side, so 1000x700 against 990x680 gives 1000x700, and without a frame
        // the client size still counts.
        const QSize size = w->frameGeometry().size().expandedTo(w->size());
        EXPECT_LE(size.width(), kScreenWidth) << state.toStdString();
        EXPECT_LE(size.height(), kUsableHeight) << state.toStdString();
        const QString dir = qEnvironmentVariable("ZIRP_WINDOW_SHOTS");
        // The state name becomes the file name, e.g. "mainform.png" in the folder named by
        // ZIRP_WINDOW_SHOTS, which mkpath creates when missing.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(dir + u'/' + state + QStringLiteral(".png"));
        }
    }
};

} // namespace

TEST_F(WindowSizeTest, EveryWindowFitsTheSmallestScreenInEveryState)
{
    // Each entry's create gets two null arguments; a null result skips the entry, and unique_ptr
    // deletes the dialog at the end of each pass.
    for (const CommandWindow &c : commandWindows()) {
        std::unique_ptr<QDialog> w(c.create(nullptr, nullptr));
        if (!w)
            continue;
        w->show();
        check(w.get(), c.itemName);
        // Walks the manual booking window through its pages: first car, the "Új időszak" period,
        // the month view, a new entry and its round-trip tab; findItems(...).value(0) yields null
        // when the item is absent.
        if (auto *kezi = qobject_cast<ManualBookingWindow *>(w.get())) {
            kezi->carList->setCurrentRow(0);
            kezi->periodList->setCurrentItem(kezi->periodList->findItems(QStringLiteral("Új időszak"), Qt::MatchExactly).value(0));
            kezi->nextButton->click();
            check(w.get(), c.itemName + QStringLiteral("-month"));
            kezi->newButton->click();
            check(w.get(), c.itemName + QStringLiteral("-new"));
            kezi->roundTripTab->click();
            check(w.get(), c.itemName + QStringLiteral("-roundtrip"));
        } else if (auto *partner = qobject_cast<DestinationsWindow *>(w.get())) {
            QListWidget *cars = partner->carPage()->plateList;
            cars->setCurrentItem(cars->findItems(QStringLiteral("ABC123"), Qt::MatchExactly).value(0));
            partner->copyAction->trigger();
            check(w.get(), c.itemName + QStringLiteral("-copy"));
            for (int choice : {0, 1}) {
                std::unique_ptr<DestinationsWindow> p(new DestinationsWindow);
                p->show();
                QListWidget *list = p->carPage()->plateList;
                list->setCurrentItem(list->findItems(QStringLiteral("ABC123"), Qt::MatchExactly).value(0));
                p->carPage()->nextButton->click();
                check(p.get(), c.itemName + QStringLiteral("-choice"));
                p->actionChoice->setItemIndex(choice);
                p->nextButton->click();
                // Choice 0 leads to the register page and, through onNewClicked, its entry form;
                // choice 1 leads to the generator page.
                if (choice == 0) {
                    check(p.get(), c.itemName + QStringLiteral("-register"));
                    p->onNewClicked();
                    check(p.get(), c.itemName + QStringLiteral("-new"));
                } else {
                    check(p.get(), c.itemName + QStringLiteral("-generator"));
                }
            }
        } else if (auto *reg = qobject_cast<RegisterWindow *>(w.get())) {
            reg->onNewClicked();
            check(w.get(), c.itemName + QStringLiteral("-new"));
        }
        prompt::clearShown();
    }
    // The price reader of "Üzemanyagok" with a year's preview.
    PriceImportWindow reader;
    // The price reader is built directly rather than from commandWindows(), filled with a table
    // parsed from a file in the source tree, and checked under its own name.
    reader.show();
    reader.showTable(fuelprices::readPriceTableFile(QStringLiteral(ZIRP_SOURCE_DIR "/tests/registers/pricetables/nav-2024.txt")));
    check(&reader, QStringLiteral("Tbezin_beolvasas"));
}

TEST_F(WindowSizeTest, MainWindowFitsTheSmallestScreen)
{
    MainWindow w;
    ASSERT_TRUE(w.startInFolder(database->dir(), {"zirpenda"}, false));
    w.show();
    check(&w, QStringLiteral("mainform"));
}

namespace {

// The widgets a layout places, its nested layouts' included.
void placedBy(QLayout *layout, QList<QWidget *> &out)
{
    // Only items of this layout and of its nested layouts are collected; spacers are neither
    // widget nor layout and drop out, and the layouts of collected widgets are reached later by
    // drawnOver's recursion.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *w = item->widget())
            out << w;
        else if (QLayout *inner = item->layout())
            placedBy(inner, out);
    }
}

// Names a widget for messages, e.g. QPushButton okButton "OK": a button's text, or a label's first
// 30 characters, else empty quotes.
QString describe(const QWidget *w)
{
    QString text;
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (const auto *l = qobject_cast<const QLabel *>(w))
        text = l->text().left(30);
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// What is drawn over something else or cut off: widgets placed side by side by one layout that
// overlap, a placed widget reaching out of its parent, a button or a one-line label shorter or
// narrower than its text needs.
QStringList drawnOver(QWidget *parent)
{
    QStringList faults;
    // A widget without a layout is not examined, nor are its children, since only layout-placed
    // widgets are compared.
    if (!parent->layout())
        return faults;
    QList<QWidget *> placed;
    placedBy(parent->layout(), placed);
    QList<QWidget *> shown;
    // Hidden widgets are not drawn and a top-level widget's geometry is not in the parent's
    // coordinates, so both are left out.
    for (QWidget *w : placed) {
        if (w->isVisible() && !w->isWindow())
            shown << w;
    }
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *a = shown[i];
        if (!parent->rect().contains(a->geometry()))
            faults << describe(a) + QStringLiteral(" reaches out of ") + describe(parent);
        // Each pair is compared once: with three widgets, (0,1), (0,2) and (1,2); rectangles whose
        // edges only touch share no pixel and do not count.
        for (int j = i + 1; j < shown.size(); ++j) {
            if (a->geometry().intersects(shown[j]->geometry()))
                faults << describe(a) + QStringLiteral(" overlaps ") + describe(shown[j]);
        }
        // Buttons and unwrapped, text-only labels need their whole size hint; a button 60x20 whose
        // hint is 75x23 is reported as "is cut: 60x20 of 75x23".
        const bool oneLine = qobject_cast<QAbstractButton *>(a)
                             || (qobject_cast<QLabel *>(a) && !static_cast<QLabel *>(a)->wordWrap()
                                 && static_cast<QLabel *>(a)->pixmap().isNull());
        const bool fixedSize = a->minimumSize() == a->maximumSize();  // an image button keeps its size
        if (oneLine && !fixedSize && (a->height() < a->minimumSizeHint().height() || a->width() < a->minimumSizeHint().width()))
            faults << describe(a) + QStringLiteral(" is cut: %1x%2 of %3x%4")
                                        .arg(a->width()).arg(a->height())
                                        .arg(a->minimumSizeHint().width()).arg(a->minimumSizeHint().height());
        faults << drawnOver(a);
    }
    return faults;
}

// Enter in every field of the window as it opens: the window stays.
void enterInEveryField(QDialog *w, const QString &state)
{
    QList<QWidget *> fields;
    // Fields are gathered before any key is pressed; buttons, widgets taking no Tab focus and
    // widgets of popups or other windows are left out.
    for (QWidget *f : w->findChildren<QWidget *>()) {
        if (f->isVisible() && f->isEnabled() && (f->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractButton *>(f)
            && f->window() == w)
            fields << f;
    }
    for (QWidget *f : fields) {
        // An earlier Enter may have closed the window or hidden or disabled a field, so each is
        // checked again just before its key.
        if (!w->isVisible() || !f->isVisible() || !f->isEnabled())
            continue;
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible()) << state.toStdString() << ": Enter in " << describe(f).toStdString();
    }
}

} // namespace

TEST_F(WindowSizeTest, NothingIsDrawnOverAnythingInAnyWindow)
{
    for (const CommandWindow &c : commandWindows()) {
        std::unique_ptr<QDialog> w(c.create(nullptr, nullptr));
        if (!w)
            continue;
        w->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(drawnOver(w.get()), QStringList{}) << c.itemName.toStdString();
        if (auto *gen = qobject_cast<GenerationWindow *>(w.get())) {
            // Choosing a car keeps the window as wide as it was.
            const int width = gen->width();
            gen->carList->setCurrentRow(0);
            QCoreApplication::processEvents();
            EXPECT_EQ(gen->width(), width);
            EXPECT_EQ(drawnOver(w.get()), QStringList{}) << "car chosen";
        }
        prompt::clearShown();
    }
    // The check's findings shown before its window, as "Jelentések" does: long ones wrap, and the
    // rows stay below the choices.
    AuditWindow audit;
    // Each finding's text is three copies of one long sentence, so it cannot fit a row on one
    // line.
    const QString longText = QStringLiteral("A(z) 2024.03.01, 10 000 km (tankolás) és a(z) 2024.03.20, 10 300 km "
                                            "(tankolás) km-óra állás között 300 km a megtett távolság, de 500 km üzleti "
                                            "utat könyveltek. Csökkentse az üzleti utakat, vagy javítsa a km-óra "
                                            "állást! ").repeated(3);
    QList<reports::AuditFinding> findings;
    for (int i = 0; i < 3; ++i)
        findings << reports::AuditFinding{reports::AuditFinding::Kind::Stretch, false, QStringLiteral("ABC123"),
                                          QDate(2024, 3, 1), QDate(2024, 3, 20), longText};
    audit.showFindings(QStringLiteral("ABC123"), QStringLiteral("2024.03"), findings);
    audit.show();
    QCoreApplication::processEvents();
    check(&audit, QStringLiteral("Tellenorzes-findings"));
    EXPECT_EQ(drawnOver(&audit), QStringList{});
    // Bounds are counted in lines of the grid's own font, and column 2's tooltip must hold the
    // whole text whatever the row shows.
    const int lineHeight = audit.findingsGrid->fontMetrics().lineSpacing();
    for (int row = 0; row < 3; ++row) {
        EXPECT_GE(audit.findingsGrid->rowHeight(row), 2 * lineHeight) << row;  // wrapped, not cut
        EXPECT_LE(audit.findingsGrid->rowHeight(row), 8 * lineHeight) << row;  // not as tall as the grid
        EXPECT_EQ(audit.findingsGrid->item(row, 2)->toolTip(), longText);
    }
}

TEST_F(WindowSizeTest, EnterNeverClosesAWindowAndEscapeClosesEvery)
{
    for (const CommandWindow &c : commandWindows()) {
        std::unique_ptr<QDialog> w(c.create(nullptr, nullptr));
        if (!w)
            continue;
        test::showWindow(*w);
        enterInEveryField(w.get(), c.itemName);
        prompt::clearShown();
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << c.itemName.toStdString() << " stays open on Escape";
        prompt::clearShown();
    }
}

TEST_F(WindowSizeTest, EscapeCancelsAnOpenEntryFirst)
{
    ManualBookingWindow kezi;
    test::showWindow(kezi);
    kezi.carList->setCurrentRow(0);
    kezi.periodList->setCurrentItem(kezi.periodList->findItems(QStringLiteral("Új időszak"), Qt::MatchExactly).value(0));
    kezi.nextButton->click();
    kezi.newButton->click();
    // The ASSERT makes sure the entry form is open before Escape is tried; the first Escape goes
    // to the focused widget, or the window when none has focus, and must only cancel the entry,
    // bringing newButton back; the second closes the window.
    ASSERT_TRUE(kezi.cancelButton->isVisible() && kezi.cancelButton->isEnabled());
    QTest::keyClick(kezi.focusWidget() ? kezi.focusWidget() : &kezi, Qt::Key_Escape);
    EXPECT_TRUE(kezi.isVisible());
    EXPECT_TRUE(kezi.newButton->isEnabled());
    QTest::keyClick(&kezi, Qt::Key_Escape);
    EXPECT_FALSE(kezi.isVisible());
}
