#pragma once
#include <QHash>
#include <QStringList>
#include <QSqlDatabase>

namespace zirp {

// Statements that create every table and index of rdb.zsd, in order.
QStringList schemaStatements();

// Creates the whole schema on an empty database, in one transaction.
[[nodiscard]] bool createSchema(QSqlDatabase db, QString *error = nullptr);

// Tables newer than the program's first layout: a database without them is an older one, not a
// wrong one. `addLaterTables` creates those missing (with their indexes) in one transaction.
QStringList laterTables();
// It also adds the later columns ("table.column") a file lacks, with their defaults.
[[nodiscard]] bool addLaterTables(QSqlDatabase db, QString *error = nullptr);
QStringList laterColumns();

// The width a VARCHAR column of the schema holds; 0 for a column without one.
int columnWidth(const QString &table, const QString &column);

// One column of a table of the schema: its name and the rest of its definition ("VARCHAR(9) NOT NULL").
struct SchemaColumn {
    QString name;
    QString definition;
};
// Every table the schema makes (names in lower case) with its columns in order, read from the
// statements themselves, so it can never drift from them.
const QHash<QString, QList<SchemaColumn>> &schemaColumns();

// Tables users fill, in the order the status line and the maintenance deletes use.
QStringList userTables();
// Reference tables shipped with the database.
QStringList referenceTables();
// Tables a database made by an older version may lack and still be used: the program works
// without what they add (towns are then found by their stored names only).
QStringList optionalTables();

} // namespace zirp
