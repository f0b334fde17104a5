#pragma once
#include "base/ui/commanddialog.h"
#include "registers/priceimport.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace zirp {

// "Beolvasás...": NAV's price table pasted or opened from a file (text, saved web page, CSV),
// shown month by month and fuel by fuel against what is stored, then stored in one go.
class PriceImportWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit PriceImportWindow(QWidget *parent = nullptr);

    QPlainTextEdit *pastedTable;
    QPushButton *readPastedButton;
    QPushButton *openFileButton;
    QTableWidget *preview;  // month, fuel, price, what happens, "Lecseréli" for a conflict
    QLabel *summary;
    QPushButton *storeButton;
    QPushButton *exitButton;

    // Shows a table read elsewhere (the update from NAV's pages): the paste area
    // and the file button go.
    void showTable(const fuelprices::PriceTable &table);
    const std::optional<fuelprices::PriceImportPlan> &plan() const { return m_plan; }
    // What the last store did; nothing before one.
    const std::optional<fuelprices::PriceImportOutcome> &outcome() const { return m_outcome; }

public slots:
    void onReadPastedClicked();
    void onOpenFileClicked();
    void onStoreClicked();

private:
    void fillPreview();

    std::optional<fuelprices::PriceImportPlan> m_plan;
    std::optional<fuelprices::PriceImportOutcome> m_outcome;
};

} // namespace zirp
