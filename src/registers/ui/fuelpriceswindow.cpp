/*
 * Runs the register of fuel prices by validity period. A grid lists the stored periods, and an
 * entry panel of two dates, a fuel choice and a price adds new ones; rows are only deleted, never
 * edited. The base RegisterWindow drives the flow, and this class supplies the columns, the row
 * source with its delete call, the Enter chain of the four fields and the clearEntry, saveEntry,
 * prepareShow and printListing overrides that it calls. saveEntry checks the entry again before
 * handing it to the fuelprices functions. The import button opens PriceImportWindow, and the list
 * is reloaded when that dialog is accepted.
 */
#include "registers/ui/fuelpriceswindow.h"
#include "base/ui/datepicker.h"

#include "base/appstate.h"
#include "base/regional.h"
#include "base/ui/busy.h"
#include "base/ui/help.h"
#include "base/ui/prompt.h"
#include "registers/fuelprices.h"
#include "base/ui/choicefield.h"
#include "base/ui/keyfilters.h"
#include "base/ui/widgetkit.h"
#include "registers/ui/registerlistings.h"
#include "registers/ui/priceimportwindow.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace zirp {

namespace {
// Grid column order. cellText and the caption update in prepareShow index columns by these values,
// so they must match the order given to setColumns.
enum Column { From, To, Fuel, Price };

// Text of one grid cell: dates in the regional format, the fuel's name, and the price followed by
// the money setting's short name, e.g. 583 with Ft gives "583 Ft". A period without a price shows
// an empty cell.
QString cellText(const fuelprices::PricePeriod &p, int column)
{
    switch (Column(column)) {
    case From: return regional::formatDate(p.from);
    case To: return regional::formatDate(p.to);
    case Fuel: return p.fuelName;
    case Price: return p.price ? QString::number(*p.price) + u' ' + appState().settings.shortmoney : QString();
    }
    // Reached only for a column number outside the enum.
    return {};
}
} // namespace

QString FuelPricesWindow::priceCaption()
{
    // Read from the settings on every call, so a changed money name appears wherever the caption
    // is asked for again.
    return QStringLiteral("Ár [") + appState().settings.shortmoney + QStringLiteral("/liter]:");
}

QString FuelPricesWindow::eraseWarningText()
{
    // The text warns that deleting a price also deletes the booked trips made with that fuel in
    // that period, for every car.
    return QStringLiteral(
        " Figyelem!\n\r\r\n Egy adott tétel törlése magával vonja az arra az időszakra vonatkozó olyan, már könyvelt "
        "adatok törlését is,\n\r melyeknél olyan típusú üzemanyaggal utazott valaki, amilyet törölni akarunk.\n\r\r\n "
        "Tehát ha pl. töröljük a Dízelt, ami 2001 első negyedévére van rögzítve, akkor a program automatikusan "
        "törli\n\r azokat a könyvelt adatokat, amiknél 2001 első negyedévében dízellel utazott valaki, tehát MINDEN "
        "kocsira érvényes az utak törlése!!!");
}

FuelPricesWindow::FuelPricesWindow(QWidget *parent)
    : RegisterWindow(parent)
{
    setObjectName(QStringLiteral("Tbezin"));
    setWindowTitle(QStringLiteral("A könyvelés során felhasznált üzemanyagárak nyilvántartása"));
    setHelpTopic(TopicFuelPrices);
    setEraseWarning(eraseWarningText());

    setColumns({GridColumn::typed(QStringLiteral("Érvényesség kezdete")),
                GridColumn::typed(QStringLiteral("Érvényesség vége")), GridColumn::typed(QStringLiteral("Üzemanyag típusa")),
                GridColumn::typed(priceCaption())},
               From);
    // Rows come from pricePeriodList. A delete is keyed by the period's start, end and fuel type,
    // and its reason comes back through the error string.
    setRowSource<fuelprices::PricePeriod>(&fuelprices::pricePeriodList, &cellText,
                                          [](const fuelprices::PricePeriod &period, QString *error) {
                                              return fuelprices::deletePeriod(period.from, period.to,
                                                                              period.fuelType, error);
                                          });

    fromDatePicker = makeDatePicker(QStringLiteral("tol"), entryPanel);
    toDatePicker = makeDatePicker(QStringLiteral("ig"), entryPanel);
    fuelChoice = kit::named(new ChoiceField(entryPanel), QStringLiteral("uzemanyag"));
    // The offered names come from the stored fuel list; saveEntry maps the chosen name back to a
    // type number.
    fuelChoice->setItems(fuelprices::fuelNames(), {});
    // Room for a typed fraction, so that the rule can refuse it instead of the field cutting it off.
    priceEdit = kit::lineEdit(QStringLiteral("ar"), 7, entryPanel);
    installKeyFilter(priceEdit, KeyFilter::DecimalComma);
    priceLabel = kit::namedLabel(QStringLiteral("arLabel"), entryPanel, priceCaption());

    QGridLayout *g = entryGrid();
    g->addWidget(new QLabel(QStringLiteral("Dátumtól:"), entryPanel), 0, 0);
    g->addWidget(fromDatePicker, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Dátumig:"), entryPanel), 0, 2);
    g->addWidget(toDatePicker, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Üzemanyag típusa:"), entryPanel), 1, 0);
    g->addWidget(fuelChoice, 1, 1);
    g->addWidget(priceLabel, 1, 2);
    g->addWidget(priceEdit, 1, 3);

    importButton = kit::quietButton(QStringLiteral("Beolvasás..."), QStringLiteral("beolvas"), listPanel,
                               QStringLiteral("A NAV havi üzemanyagár-táblázatának beolvasása (beillesztve vagy "
                                              "fájlból)"));
    // Placed just before the print-all button in the shared button row.
    buttonRow()->insertWidget(buttonRow()->indexOf(printAllButton), importButton);
    addBrowseControl(importButton);
    connect(importButton, &QPushButton::clicked, this, &FuelPricesWindow::onImportClicked);

    // The four fields are open at once; Enter still walks them in order.
    setChainStartsAllEnabled(true);
    // The start date's step proposes the day after it as the end, e.g. a start of 2024-03-31 gives
    // 2024-04-01, so the usual entry already passes the order check in saveEntry.
    addStep({fromDatePicker}, {}, {}, [this] { toDatePicker->setDate(fromDatePicker->date().addDays(1)); });
    addStep({toDatePicker});
    // Only the fuel and price steps carry a rule and a message; the two dates are checked against
    // each other in saveEntry.
    addStep({fuelChoice}, isChoice(fuelChoice),
            QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    addStep({priceEdit}, notEmpty(priceEdit), QStringLiteral("Ennyiért még a határ túloldalán se veszed meg..."));
}

void FuelPricesWindow::prepareShow()
{
    // Both captions are set again on each show, so they follow a money setting changed since the
    // window was built.
    priceLabel->setText(priceCaption());
    model()->setCaption(Price, priceCaption());
}

void FuelPricesWindow::clearEntry()
{
    // Both dates start at today, which satisfies the start-not-after-end rule.
    fromDatePicker->setDate(QDate::currentDate());
    toDatePicker->setDate(QDate::currentDate());
    fuelChoice->clearChoice();
    priceEdit->clear();
}

SaveResult FuelPricesWindow::saveEntry()
{
    const QDate from = fromDatePicker->date();
    const QDate to = toDatePicker->date();
    // Equal dates pass, so a one-day period is allowed; only an end before the start is refused.
    if (from > to)
        return SaveResult::refused(
            QStringLiteral("Hiba: A kezdeti dátumnak kisebbnek kell lennie, mint a végső dátum!!!"));
    // The fields stay open after their Enter, so what is saved is checked again.
    if (!fuelChoice->acceptText())
        return SaveResult::failed(QStringLiteral("A felhasznált üzemanyag típusát kötelező megadni..."));
    const QString name = fuelChoice->currentText();
    bool priceOk = false;
    QString priceProblem;
    // parsePrice reports failure through priceOk and its reason through priceProblem. The refusal
    // is tied to the price field by its object name.
    const int price = fuelprices::parsePrice(priceEdit->text(), &priceOk, &priceProblem);
    if (!priceOk)
        return SaveResult::invalid(priceEdit->objectName(), priceProblem);

    const int tipus = fuelprices::fuelTypeOfName(name);
    // Type number 0 is treated as a name with no known type, and no period is written for it.
    if (tipus == 0)
        return SaveResult::failed(QStringLiteral("a(z) ") + name + QStringLiteral(" üzemanyag típusszáma ismeretlen"));
    // Only a Collision result refuses; any other check result lets the insert go ahead.
    if (fuelprices::checkPeriod(tipus, from, to) == fuelprices::PeriodCheck::Collision)
        return SaveResult::refused(QStringLiteral(
            "Sajnálom, de már van olyan üzemanyag ár felvive az adatbázisba erre az üzemanyagfajtára, amely a megadott "
            "időszakkal ütközik!"));
    QString error;
    // The insert comes last, after every check has passed, so a refused entry writes nothing.
    if (!fuelprices::insertPeriod(name, from, to, price, tipus, &error))
        return SaveResult::failed(error);
    return SaveResult::stored();
}

void FuelPricesWindow::onImportClicked()
{
    PriceImportWindow reader(this);
    // Reloaded only when the reader ends as accepted, which it does after a successful store.
    if (reader.exec() == QDialog::Accepted)
        reloadList();
}

void FuelPricesWindow::printListing()
{
    std::unique_ptr<FuelPriceListPrintout> listing;
    {
        // The busy cursor covers only the constructor, which reads the rows, and is gone before an
        // error prompt or the preview appears.
        BusyCursor busy;
        listing = std::make_unique<FuelPriceListPrintout>(priceCaption());
    }
    // A non-empty loadError means the rows could not be read, and no preview is shown.
    if (!listing->loadError.isEmpty()) {
        prompt::error(this, QStringLiteral("Az üzemanyagárak beolvasása nem sikerült: ") + listing->loadError);
        return;
    }
    listing->preview(this);
}

} // namespace zirp
