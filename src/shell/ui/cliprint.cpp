/*
 * Runs a report selection's print routine without showing anything: a preview sink set on the
 * report class renders the preview into the job's PDF path. Prompts are scripted and collected,
 * and their text becomes the error when the routine fails.
 */
#include "shell/ui/cliprint.h"

#include "base/engine/report.h"
#include "base/ui/prompt.h"
#include "reports/ui/reportselectionwindow.h"

namespace zirp::cli {

namespace {
// The prompts a printout would show, as one text for standard error.
QString promptedText()
{
    QStringList texts;
    for (const prompt::Shown &s : prompt::shown())
        texts << QString(s.text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texts.join(QLatin1Char('\n'));
}
} // namespace

bool printToPdf(const PrintJob &job, QString *error)
{
    QString renderError;
    bool rendered = false;
    // rendered stays false when the routine never reaches a preview, which the check below reports
    // as a missing PDF.
    report::Report::setPreviewSink([&](const report::Report &r) { rendered = r.renderPdf(job.pdf, &renderError); });
    prompt::setScripted(true);
    prompt::clearShown();
    const bool made = printRoutine(nullptr, job.routine, job.selection);
    report::Report::setPreviewSink({});
    if (!made) {
        *error = promptedText();
        return false;
    }
    if (!rendered) {
        *error = renderError.isEmpty() ? QStringLiteral("A PDF fájl (%1) nem készült el.").arg(job.pdf) : renderError;
        return false;
    }
    return true;
}

} // namespace zirp::cli
