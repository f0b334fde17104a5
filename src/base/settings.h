#pragma once
#include <QString>

namespace zirp {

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
    // expected, keeps the default. Never reports a failure.
    static Settings read(const QString &iniPath);
    // Reads only `idezet` (the program entry does this before any window exists).
    static bool readIdezet(const QString &iniPath);
    // Writes the eleven keys into [CONFIG], keeping every other line of the file.
    // Returns false when the file could not be written; callers ignore it.
    bool write(const QString &iniPath) const;
};

// The settings file beside the program: the program's path with ".ini".
QString settingsPathFor(const QString &programPath);

} // namespace zirp
