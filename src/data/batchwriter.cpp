/*
 * Groups the rows of one prepared insert into batches, each held in a Transaction. A row goes
 * through writeBound or writeWith, which opens a batch when none is open, runs the row, counts it,
 * and commits once the policy's row count or time runs out. A failed commit or a discard sets the
 * written count back to the committed one. The destructor commits whatever batch is still open.
 */
#include "data/batchwriter.h"

#include <QSqlError>
#include <QtGlobal>

namespace zirp {

BatchWriter::BatchWriter(QSqlDatabase conn, const QString &insertSql, BatchPolicy policy)
    : m_conn(conn), m_query(conn), m_policy(policy)
{
    // A failed prepare is kept rather than raised, so isReady and every writeBound report it.
    if (!m_query.prepare(insertSql))
        m_prepareError = databaseReason(m_query.lastError());
}

BatchWriter::~BatchWriter()
{
    // The owner keeps the rows by committing; one that did not has nobody left to hear of a
    // failed last commit, so the log gets it.
    QString reason;
    if (!commit(&reason))
        qWarning("A nyitott adagolt írás lezárása nem sikerült: %s", qPrintable(reason));
}

bool BatchWriter::isReady(QString *error) const
{
    if (m_prepareError.isEmpty())
        return true;
    if (error) *error = m_prepareError;
    return false;
}

bool BatchWriter::open(QString *error)
{
    if (m_batch)
        return true;
    m_batch = std::make_unique<Transaction>(m_conn, error);
    // A Transaction that did not open is dropped, leaving m_batch empty so the next write tries
    // again.
    if (!m_batch->isOpen()) {
        m_batch.reset();
        return false;
    }
    m_inBatch = 0;
    m_clock.start();
    return true;
}

bool BatchWriter::writeBound(QString *error)
{
    if (!isReady(error))
        return false;
    return writeWith([this](QString *reason) {
        if (m_query.exec())
            return true;
        if (reason) *reason = databaseReason(m_query.lastError());
        return false;
    }, error);
}

bool BatchWriter::writeWith(const std::function<bool(QString *)> &step, QString *error)
{
    // Cleared on every write, so commitFailed only describes the latest failure.
    m_commitFailed = false;
    if (!open(error))
        return false;
    if (!step(error))
        return false;
    ++m_written;
    ++m_inBatch;
    // With the default policy, the 1000th row of a batch commits it, as does the first row written
    // after 250 ms.
    const bool full = (m_policy.rows > 0 && m_inBatch >= m_policy.rows)
        || (m_policy.ms > 0 && m_clock.elapsed() >= m_policy.ms);
    return !full || commit(error);
}

bool BatchWriter::write(const QVariantList &values, QString *error)
{
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values.at(i));
    return writeBound(error);
}

bool BatchWriter::commit(QString *error)
{
    if (!m_batch)
        return true;
    // Moved out first, so that on success or failure m_batch is empty and the next write opens a
    // fresh batch.
    std::unique_ptr<Transaction> batch = std::move(m_batch);
    if (!batch->commit(error)) {
        m_commitFailed = true;
        m_written = m_committed;
        return false;
    }
    m_committed = m_written;
    return true;
}

void BatchWriter::discard()
{
    if (!m_batch)
        return;
    m_batch->rollback();
    m_batch.reset();
    m_written = m_committed;
}

} // namespace zirp
