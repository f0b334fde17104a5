#pragma once
#include <QStringList>
#include <QSqlDatabase>

namespace zirp {

// Statements that create every table and index of rdb.zsd, in order.
QStringList schemaStatements();

// Creates the whole schema on an empty database, in one transaction.
bool createSchema(QSqlDatabase db, QString *error = nullptr);

// Tables users fill, in the order the status line and the maintenance deletes use.
QStringList userTables();
// Reference tables shipped with the database.
QStringList referenceTables();

} // namespace zirp
