#pragma once
#include "base/ui/commanddialog.h"

class QLabel;
class QPushButton;

namespace zirp {

// "Biztonsági mentés": a consistent one-file copy of the database while the program runs, and
// the way back from such a copy.
class BackupWindow : public CommandDialog {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget *parent = nullptr);

    QLabel *explanation;
    QPushButton *backupButton;
    QPushButton *restoreButton;
    QPushButton *closeButton;

    // The database the window works on: the one the program has open.
    QString databasePath() const;

public slots:
    void onBackupClicked();
    void onRestoreClicked();
};

} // namespace zirp
