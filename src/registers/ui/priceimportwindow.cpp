/*
 * Imports a table of monthly fuel prices. The user pastes text or opens a file,
 * fuelprices::planPriceImport compares the parsed table with the stored prices, and the plan is
 * shown one row per month and fuel together with its state. Rows that conflict with a stored price
 * get a tick box. onStoreClicked copies the ticks into the plan and writes it with
 * applyPriceImport in a single call. m_plan holds the current plan between showing and storing.
 * m_outcome is set only after a successful store, and it decides whether the dialog closes as
 * accepted.
 */
#include "registers/ui/priceimportwindow.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/prompt.h"
#include "base/ui/widgetkit.h"
#include "booking/pricecover.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zirp {

namespace {
// Preview column order; ColumnCount sizes the table and must stay last.
enum PreviewColumn { MonthColumn, FuelColumn, PriceColumn, StateColumn, ReplaceColumn, ColumnCount };
}

PriceImportWindow::PriceImportWindow(QWidget *parent) : CommandDialog(parent, true)
{
    setObjectName(QStringLiteral("Tbezin_beolvasas"));
    setWindowTitle(QStringLiteral("Üzemanyagárak beolvasása"));
    resize(860, 640);

    auto *layout = new QVBoxLayout(this);
    auto *hint = kit::wrapLabel(
        QStringLiteral("Másolja ide a NAV „20XX-ben alkalmazható üzemanyagárak” oldalának táblázatát az évvel és az "
                       "oszlopok fejlécével együtt, vagy nyissa meg a lap mentett másolatát (HTML) vagy egy CSV "
                       "fájlt. A CSV fájl első sora az oszlopok angol nevét adja: month;esz95;gazolaj;keverek;lpg "
                       "(hónap, 95-ös ólommentes, gázolaj, keverék, LPG autógáz), a többi sora egy-egy hónapot, "
                       "például 2024-01;583;614;632;317."),
        this);
    hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(hint);
    pastedTable = kit::named(new QPlainTextEdit(this), QStringLiteral("Memo1"));
    // Tab is typed into the text rather than moving focus, so a pasted tab-separated table stays
    // intact.
    pastedTable->setTabChangesFocus(false);
    pastedTable->setMaximumHeight(160);
    layout->addWidget(pastedTable);

    auto *readRow = new QHBoxLayout;
    readPastedButton = kit::quietButton(QStringLiteral("Beolvasás"), QStringLiteral("olvas"), this,
                             QStringLiteral("A beillesztett táblázat beolvasása"));
    openFileButton = kit::quietButton(QStringLiteral("Fájl megnyitása..."), QStringLiteral("megnyit"), this,
                               QStringLiteral("Mentett weblap (HTML), szöveg vagy CSV fájl beolvasása"));
    readRow->addWidget(readPastedButton);
    readRow->addWidget(openFileButton);
    readRow->addStretch();
    layout->addLayout(readRow);

    preview = kit::named(new QTableWidget(0, ColumnCount, this), QStringLiteral("preview"));
    preview->setHorizontalHeaderLabels({QStringLiteral("Hónap"), QStringLiteral("Üzemanyag"), QStringLiteral("Ár"),
                                        QStringLiteral("Állapot"), QStringLiteral("Lecseréli")});
    // Cells cannot be edited; the only input in the grid is the tick in conflict rows.
    preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview->setSelectionBehavior(QAbstractItemView::SelectItems);
    preview->setSelectionMode(QAbstractItemView::SingleSelection);
    preview->verticalHeader()->hide();
    // The state column takes the spare width.
    preview->horizontalHeader()->setSectionResizeMode(StateColumn, QHeaderView::Stretch);
    layout->addWidget(preview, 1);

    summary = kit::named(kit::wrapLabel(QString(), this), QStringLiteral("summary"));
    layout->addWidget(summary);

    auto *buttons = new QHBoxLayout;
    storeButton = kit::quietButton(QStringLiteral("Tárolás"), QStringLiteral("save"), this,
                            QStringLiteral("Az új és a lecserélésre jelölt árak tárolása egy lépésben"));
    exitButton = kit::quietButton(QStringLiteral("Kilépés"), QStringLiteral("exit"), this);
    buttons->addStretch();
    buttons->addWidget(storeButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    // Disabled until a plan offers something to store.
    storeButton->setEnabled(false);

    connect(readPastedButton, &QPushButton::clicked, this, &PriceImportWindow::onReadPastedClicked);
    connect(openFileButton, &QPushButton::clicked, this, &PriceImportWindow::onOpenFileClicked);
    connect(storeButton, &QPushButton::clicked, this, &PriceImportWindow::onStoreClicked);
    // Leaving reports Accepted only once a store has succeeded, so the caller can tell whether to
    // reload.
    connect(exitButton, &QPushButton::clicked, this, [this] { leave(m_outcome ? QDialog::Accepted : QDialog::Rejected); });
}

void PriceImportWindow::showTable(const fuelprices::PriceTable &table)
{
    // Hides the input controls. This window's own read handlers show them again afterwards, so
    // they stay hidden only when a caller outside this window passes the table.
    pastedTable->hide();
    readPastedButton->hide();
    openFileButton->hide();
    findChild<QLabel *>(QStringLiteral("hint"))->hide();
    QString error;
    // planPriceImport returns no plan on failure, with the reason in error. fillPreview then
    // empties the grid, and the reason is shown both in the summary line and in a prompt.
    m_plan = fuelprices::planPriceImport(table, &error);
    fillPreview();
    if (!m_plan) {
        summary->setText(error);
        prompt::error(this, error);
    }
}

void PriceImportWindow::onReadPastedClicked()
{
    BusyCursor busy;
    // The busy cursor covers parsing, planning and filling the preview.
    showTable(fuelprices::readPriceTableText(pastedTable->toPlainText()));
    // Shown again after showTable hid them, so another table can be pasted or opened.
    pastedTable->show();
    readPastedButton->show();
    openFileButton->show();
    findChild<QLabel *>(QStringLiteral("hint"))->show();
}

void PriceImportWindow::onOpenFileClicked()
{
    const QString file = prompt::openFileName(
        this, QStringLiteral("Üzemanyagár-táblázat megnyitása"), QString(),
        QStringLiteral("Táblázatok (*.html *.htm *.txt *.csv);;Minden fájl (*)"));
    // Nothing changes when no file name comes back from the dialog.
    if (file.isEmpty())
        return;
    fuelprices::PriceTable table;
    {
        BusyCursor busy;
        // The busy cursor covers only the file read and is gone before showTable plans the import
        // or shows an error prompt.
        table = fuelprices::readPriceTableFile(file);
    }
    showTable(table);
    pastedTable->show();
    readPastedButton->show();
    openFileButton->show();
    findChild<QLabel *>(QStringLiteral("hint"))->show();
}

void PriceImportWindow::fillPreview()
{
    using namespace fuelprices;
    // The grid is cleared and the store button disabled first, so a missing plan leaves an empty
    // preview that cannot be stored.
    preview->setRowCount(0);
    storeButton->setEnabled(false);
    if (!m_plan)
        return;
    const QString money = appState().settings.shortmoney;
    preview->setRowCount(int(m_plan->items.size()));
    for (int row = 0; row < m_plan->items.size(); ++row) {
        // Rows follow the plan's item order, and onStoreClicked relies on that order to match rows
        // back to items.
        const PlannedPrice &item = m_plan->items[row];
        // Every cell is selectable but not editable; the returned item lets a caller add an
        // alignment or a check box.
        auto cell = [&](int column, const QString &text) {
            auto *it = new QTableWidgetItem(text);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            preview->setItem(row, column, it);
            return it;
        };
        cell(MonthColumn, monthText(item.month));
        cell(FuelColumn, item.fuel);
        cell(PriceColumn, regional::formatInt(item.price) + u' ' + money)->setTextAlignment(Qt::AlignRight
                                                                                               | Qt::AlignVCenter);
        cell(StateColumn, stateText(item, money));
        QTableWidgetItem *choice = cell(ReplaceColumn, QString());
        if (item.state == PriceState::Conflict) {
            // Kept unless the user ticks it: a stored price is never overwritten unasked.
            choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // The tick starts from the plan's replace flag.
            choice->setCheckState(item.replace ? Qt::Checked : Qt::Unchecked);
            choice->setText(QStringLiteral("Lecseréli"));
        }
    }
    preview->resizeColumnsToContents();
    // The hint about ticking is added only when the plan has conflicts.
    summary->setText(planSummary(*m_plan)
                     + (m_plan->count(PriceState::Conflict) > 0
                            ? QStringLiteral(" Az ütköző hónapok tárolt ára marad, hacsak nem jelöli a „Lecseréli” "
                                             "oszlopban (szóköz vagy kattintás).")
                            : QString()));
    // Storing is offered only when there is a new price or a conflict that could be replaced; a
    // plan with no New and no Conflict items leaves the button disabled.
    storeButton->setEnabled(m_plan->count(PriceState::New) + m_plan->count(PriceState::Conflict) > 0);
}

void PriceImportWindow::onStoreClicked()
{
    if (!m_plan)
        return;
    for (int row = 0; row < m_plan->items.size(); ++row) {
        fuelprices::PlannedPrice &item = m_plan->items[row];
        const QTableWidgetItem *choice = preview->item(row, ReplaceColumn);
        // Only conflict rows whose cell is ticked are marked for replacement. Every other item's
        // flag is reset to false, whatever the planning set.
        item.replace = item.state == fuelprices::PriceState::Conflict && choice
            && choice->checkState() == Qt::Checked;
    }
    fuelprices::PriceImportOutcome outcome;
    QString error;
    bool stored = false;
    {
        BusyCursor busy;
        // applyPriceImport writes the whole plan in one call. On failure the error is shown and
        // the window stays open.
        stored = fuelprices::applyPriceImport(*m_plan, &outcome, &error);
    }
    if (!stored) {
        prompt::error(this, error);
        return;
    }
    // Recorded before leaving, so outcome() reports this store.
    m_outcome = outcome;
    prompt::information(this, fuelprices::outcomeText(outcome));
    leave(QDialog::Accepted);
}

} // namespace zirp
