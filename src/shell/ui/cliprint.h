#pragma once
#include "shell/cli.h"

namespace zirp::cli {

// The command line's printouts: the report selection's routine, its preview sent to a PDF file,
// and the messages it would have shown returned as the reason.
bool printToPdf(const PrintJob &job, QString *error);

} // namespace zirp::cli
