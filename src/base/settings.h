#pragma once
#include <QString>
#include <QStringList>

namespace zirp {

// The flat rate's range: the settings field's four digits.
constexpr int kMaxKmforint = 9999;
// The widths of the text settings' fields; longer values read from the file are cut.
constexpr int kMaxMoneyLength = 8;
constexpr int kMaxShortMoneyLength = 8;

// The user settings of section CONFIG, named after their keys, in the order of the file.
struct Settings {
    int kmforint = 9;
    QString money = QStringLiteral("Forint");
    QString shortmoney = QStringLiteral("Ft");
    bool printpartner = true;
    bool printliter = true;
    bool printkm = true;
    bool printforint = true;
    bool printcommentutazas = true;
    bool printcommentpartner = true;
    bool idezet = false;
    bool csokk_fejlec = false;

    // Reads every key; a missing file or value, or one that is not an integer where one is
    // expected (or, for kmforint, outside 0..kMaxKmforint), keeps the default. A file with a
    // UTF-8 mark, or valid UTF-8 with non-ASCII bytes, is read as UTF-8, any other as
    // Windows-1250 (UTF-16 with its byte-order mark too). A text longer than its field is cut
    // to its width, and `notice` then says so (once, for the caller to show). Never fails.
    static Settings read(const QString &iniPath, QString *notice = nullptr);
    // Reads only `idezet` (the program entry does this before any window exists).
    static bool readIdezet(const QString &iniPath);
    // Writes the eleven keys into the one [CONFIG] section, keeping every other line of the
    // file and its encoding. Returns false (and leaves the file alone) when a value is not
    // valid or the file could not be written; callers ignore it.
    [[nodiscard]] bool write(const QString &iniPath) const;

    // Why these settings cannot be written (the field's Hungarian message); empty when they can.
    QString problem() const;
};

// Why a text setting (money, shortmoney) cannot be stored: a line break, or a character the
// Windows-1250 file cannot hold. Empty when it can; the settings window refuses the field then.
QString textSettingProblem(const QString &text);
QString settingsCutNotice(const QString &iniPath, const QStringList &keys);

// The settings file of a database: rate per km and currency names belong to a company, so each
// database file has its own, beside it. rdb.zsd keeps the long-standing zirpenda.ini; NAME.zsd
// has NAME.ini; any other file (and zirpenda.zsd, which would share rdb.zsd's) its full name
// with ".ini".
QString settingsPathForDatabase(const QString &databasePath);

} // namespace zirp
