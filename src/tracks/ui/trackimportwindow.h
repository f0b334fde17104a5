#pragma once
#include "base/ui/commanddialog.h"
#include "tracks/trackimport.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zirp {

// "Utak beolvasása GPS-ből...": a car's GPS tracks read and shown as the trips they were, each
// row taken or left, then booked in one step. The rules are the track import's; this window
// gathers the files and the choices and shows what comes back.
class TrackImportWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit TrackImportWindow(const QString &plate, QWidget *parent = nullptr);

    enum Column { TakeColumn, DayColumn, FromColumn, ToColumn, TrackKmColumn, StoredKmColumn, DifferenceColumn,
                  UseStoredColumn, StatusColumn, ColumnCount };

    QLabel *filesLabel;
    QPushButton *filesButton;
    QPushButton *folderButton;
    QSpinBox *stopMinutesEdit;
    QSpinBox *stopMetresEdit;
    QDoubleSpinBox *matchKmEdit;
    QPushButton *readButton;
    QPushButton *stopButton;
    QLabel *progressLabel;
    QTableWidget *preview;
    QCheckBox *allStoredCheck;
    QLineEdit *startKmEdit;
    QLabel *summary;
    QPushButton *bookButton;
    QPushButton *exitButton;

    // The files to read, as the file buttons set them (tests set them here).
    void setFiles(const QStringList &files);
    const std::optional<tracks::TrackImport> &proposal() const { return m_import; }
    const std::optional<tracks::BookResult> &outcome() const { return m_outcome; }

public slots:
    void onFilesClicked();
    void onFolderClicked();
    void onReadClicked();
    void onBookClicked();

private:
    void fillPreview();
    void takeChoices();
    void refreshRow(int row);

    QString m_plate;
    QStringList m_files;
    std::optional<tracks::TrackImport> m_import;
    std::optional<tracks::BookResult> m_outcome;
    bool m_filling = false;
};

} // namespace zirp
