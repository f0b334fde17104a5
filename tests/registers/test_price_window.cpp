/*
 * Drives the price import dialog and the fuel price list through simulated typing and clicks. It
 * then checks the preview grid, the summary label, the prompts raised and the rows left in the
 * database. typeTable fills pastedTable, readPastedButton fills preview and enables storeButton,
 * and storeButton stores the prices and closes the dialog with Accepted. prompt::clearShown comes
 * before each click whose prompts are checked, so shown() holds only what that click raised. The
 * last test opens the dialog modally, so its steps run from a zero-delay timer that fires inside
 * the modal loop.
 */
#include "common/testdb.h"
#include "common/windowdriver.h"

#include "base/ui/prompt.h"
#include "data/database.h"
#include "registers/ui/fuelpriceswindow.h"
#include "registers/ui/priceimportwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace zirp;
using namespace zirp::test;

namespace {

// Adds nothing to DbTest. The first test relies on the database already holding March 2024 prices
// of 638 for diesel and 601 for petrol.
class PriceWindow : public DbTest {};

// Types a table key by key as a user would: Tab and Enter between the cells and lines.
void typeTable(QWidget *field, const QString &text)
{
    // A trailing line break still sends Return: "a\tb\nc\n" splits into "a\tb", "c" and "", giving
    // a, Tab, b, Return, c, Return, then an empty typeInto.
    const QStringList lines = text.split(u'\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QStringList cells = lines[l].split(u'\t');
        for (qsizetype c = 0; c < cells.size(); ++c) {
            typeInto(field, cells[c]);
            if (c + 1 < cells.size())
                QTest::keyClick(field, Qt::Key_Tab);
        }
        if (l + 1 < lines.size())
            QTest::keyClick(field, Qt::Key_Return);
    }
}

// Joins each preview row's cells with '|', so an empty last cell leaves a trailing '|' as in the
// expected lines; every cell must hold an item.
QStringList previewLines(const PriceImportWindow &w)
{
    QStringList out;
    for (int row = 0; row < w.preview->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < w.preview->columnCount(); ++column)
            cells << w.preview->item(row, column)->text();
        out << cells.join(u'|');
    }
    return out;
}

TEST_F(PriceWindow, APastedTableIsPreviewedAndStoredInOneStep)
{
    PriceImportWindow w;
    w.show();
    w.pastedTable->setFocus();
    // As a browser copies it: tabs between the cells; March's diesel differs from the stored 638.
    typeTable(w.pastedTable, QStringLiteral("2024.év\tESZ-95 (Ft/l)\tGázolaj (Ft/l)\tCNG (Ft/kg)\n"
                                             "április\t617\t652\t794\nmárcius\t601\t640\t794\n"));
    QTest::mouseClick(w.readPastedButton, Qt::LeftButton);
    // Rows come out by month, March before April, although April was typed first. CNG gets no
    // rows, and only the conflict's last cell offers replacing.
    EXPECT_EQ(previewLines(w),
              (QStringList{QStringLiteral("2024. március|95-ös ólommentes|601 Ft|már tárolva (kihagyva)|"),
                           QStringLiteral("2024. március|Gázolaj|640 Ft|ütközik (tárolva: 638 Ft)|Lecseréli"),
                           QStringLiteral("2024. április|95-ös ólommentes|617 Ft|új|"),
                           QStringLiteral("2024. április|Gázolaj|652 Ft|új|")}));
    EXPECT_TRUE(w.summary->text().contains(QStringLiteral("Kimarad, mert a programban nincs ilyen üzemanyag: CNG (Ft/kg).")))
        << w.summary->text().toStdString();
    EXPECT_TRUE(w.storeButton->isEnabled());
    // The conflict is not ticked: the stored price stays.
    prompt::clearShown();
    QTest::mouseClick(w.storeButton, Qt::LeftButton);
    // Two new April prices, the unticked diesel conflict kept, and March petrol skipped as equal
    // to the stored price.
    EXPECT_EQ(prompt::shownTexts(), QStringList{QStringLiteral("Az üzemanyagárak tárolva: 2 új, 0 lecserélt, 1 megtartott "
                                                               "ütközés, 1 már tárolt (kihagyva).")});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // tipus 3 holds diesel here: March keeps its stored 638 while April gets the typed 652.
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum = '2024-03-01'")), 638);
    EXPECT_EQ(scalarInt(QStringLiteral("SELECT ar FROM uzemanyag WHERE tipus = 3 AND kdatum = '2024-04-01'")), 652);
}

TEST_F(PriceWindow, AnUnreadableTableOrFileIsRefusedWithItsLine)
{
    PriceImportWindow w;
    w.show();
    w.pastedTable->setFocus();
    typeTable(w.pastedTable, QStringLiteral("2025.év\nGázolaj (Ft/l)\njanuár 601\nfebruár hatszáz\n"));
    prompt::clearShown();
    QTest::mouseClick(w.readPastedButton, Qt::LeftButton);
    ASSERT_EQ(prompt::shown().size(), 1);
    EXPECT_EQ(prompt::shown().first().kind, prompt::Kind::Error);
    EXPECT_TRUE(prompt::shownTexts().first().startsWith(QStringLiteral("A(z) 4. sor („február hatszáz”) nem érthető")))
        << prompt::shownTexts().first().toStdString();
    // A refused table leaves no preview and nothing to store.
    EXPECT_EQ(w.preview->rowCount(), 0);
    EXPECT_FALSE(w.storeButton->isEnabled());

    prompt::clearShown();
    // The queued name answers the open-file prompt in place of a user.
    prompt::queueFileName(QStringLiteral(ZIRP_SOURCE_DIR "/tests/registers/pricetables/nav-2025-saved.html"));
    QTest::mouseClick(w.openFileButton, Qt::LeftButton);
    // Only the file dialog itself may have been shown; an error prompt would fail here.
    EXPECT_TRUE(prompt::shownTexts().isEmpty() || prompt::shown().first().kind == prompt::Kind::OpenFile)
        << prompt::shownTexts().join(u'\n').toStdString();
    // Two months of four fuels each, with CNG left out as in the reader tests.
    EXPECT_EQ(w.preview->rowCount(), 8);
    EXPECT_TRUE(w.pastedTable->isVisible());
}

TEST_F(PriceWindow, BeolvasasOpensFromThePriceWindowWhichThenListsTheNewRows)
{
    FuelPricesWindow w;
    w.show();
    const int before = w.model()->rowCount();
    // Set up before the click because importButton opens the reader modally and the click returns
    // only after the reader closes; the timer fires inside that modal loop. An ASSERT here returns
    // only from the lambda.
    QTimer::singleShot(0, [] {
        auto *reader = qobject_cast<PriceImportWindow *>(QApplication::activeModalWidget());
        ASSERT_TRUE(reader);
        reader->pastedTable->setFocus();
        typeTable(reader->pastedTable, QStringLiteral("2025.év\nKeverék (Ft/l)\nJANUÁR 644\n"));
        QTest::mouseClick(reader->readPastedButton, Qt::LeftButton);
        QTest::mouseClick(reader->storeButton, Qt::LeftButton);
    });
    QTest::mouseClick(w.importButton, Qt::LeftButton);
    // One new Keverék price for January 2025 adds exactly one row to the list's model.
    EXPECT_EQ(w.model()->rowCount(), before + 1);
}

} // namespace
