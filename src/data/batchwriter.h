#pragma once
#include "data/database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <functional>
#include <memory>

namespace zirp {

// When a batch writer closes its open batch on its own.
struct BatchPolicy {
    int rows = 1000;  // after this many rows; 0: never (one batch for the whole write)
    int ms = 250;     // or after this much time; 0: never

    static BatchPolicy whole() { return {0, 0}; }
};

// One prepared insert whose rows are kept in batches: each batch is a transaction of its own,
// or a savepoint when the caller already holds a transaction open (an import, an upgrade), so
// the writer never begins a plain transaction inside somebody else's. Values are bound by
// position on `query()` and the row written with `writeBound`.
class BatchWriter {
public:
    BatchWriter(QSqlDatabase conn, const QString &insertSql, BatchPolicy policy = {});
    ~BatchWriter();  // keeps what was written (as `commit` does)
    BatchWriter(const BatchWriter &) = delete;
    BatchWriter &operator=(const BatchWriter &) = delete;

    // False (with the database's reason) when the statement could not be prepared.
    bool isReady(QString *error = nullptr) const;
    QSqlQuery &query() { return m_query; }

    // Runs the insert with the values bound now. A refused row leaves the rows before it in the
    // open batch, for the caller to keep (`commit`) or take back (`discard`).
    [[nodiscard]] bool writeBound(QString *error = nullptr);
    // The same for a row that `step` writes itself (on the connection's own handle); `step`
    // returns false with the database's reason when the row is refused.
    [[nodiscard]] bool writeWith(const std::function<bool(QString *)> &step, QString *error = nullptr);
    [[nodiscard]] bool write(const QVariantList &values, QString *error = nullptr);
    QVariant lastInsertId() const { return m_query.lastInsertId(); }

    // Keeps the rows of the open batch. A failed commit takes them back: `committedRows` then
    // tells how far the write got.
    [[nodiscard]] bool commit(QString *error = nullptr);
    // Takes back the rows of the open batch.
    void discard();

    // True when the last failure was a batch's commit rather than a refused row.
    bool commitFailed() const { return m_commitFailed; }
    // False right after a batch was kept: everything written so far is committed.
    bool hasOpenBatch() const { return bool(m_batch); }
    int writtenRows() const { return m_written; }
    int committedRows() const { return m_committed; }

private:
    bool open(QString *error);

    QSqlDatabase m_conn;
    QSqlQuery m_query;
    QString m_prepareError;
    BatchPolicy m_policy;
    std::unique_ptr<Transaction> m_batch;
    QElapsedTimer m_clock;
    int m_inBatch = 0;
    int m_written = 0;
    int m_committed = 0;
    bool m_commitFailed = false;
};

} // namespace zirp
