#pragma once
#include <QStringList>
#include <QTextStream>

namespace zirp::cli {

// The batch program: `zirpenda-cli [--db FILE] COMMAND [OPTIONS]`. Writes results to `out`,
// messages to `err`, and returns the process's exit code (0 only on success).
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace zirp::cli
