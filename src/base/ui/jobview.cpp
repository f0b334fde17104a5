/*
 * Connects a LongJob's progress reports to the window for as long as a JobView lives. The
 * constructor makes the view the job's listener, the chained calls choose where each report goes,
 * and the destructor undoes both the listener and the stop button's connection.
 */
#include "base/ui/jobview.h"

#include "base/ui/startupscreen.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace zirp {

JobView::JobView(LongJob &job) : m_job(job)
{
    m_job.setListener([this](const JobProgress &p) { show(p); });
}

JobView::~JobView()
{
    // The listener captures this, so it is cleared before the view goes away.
    m_job.setListener({});
    QObject::disconnect(m_stopConnection);
    // The stop button gets back the enabled state it had when stopWith took it.
    if (m_stop)
        m_stop->setEnabled(m_stopWasEnabled);
}

JobView &JobView::showTextIn(QLabel *label)
{
    m_label = label;
    return *this;
}

JobView &JobView::showShareIn(StartupScreen *screen)
{
    m_screen = screen;
    return *this;
}

JobView &JobView::showWith(std::function<void(const JobProgress &)> show)
{
    m_show = std::move(show);
    return *this;
}

JobView &JobView::stopWith(QAbstractButton *button)
{
    // The previous stop button's connection is dropped first, so only the latest button cancels
    // the job.
    QObject::disconnect(m_stopConnection);
    m_stop = button;
    if (button) {
        m_stopWasEnabled = button->isEnabled();
        button->setEnabled(true);
        LongJob *job = &m_job;
        // Only the job pointer is captured, and the button is the context, so the connection ends
        // with the button.
        m_stopConnection = QObject::connect(button, &QAbstractButton::clicked, button, [job] { job->cancel(); });
    }
    return *this;
}

void JobView::show(const JobProgress &p)
{
    if (m_label)
        m_label->setText(p.text);
    if (m_screen)
        m_screen->setPosition(p.percent());
    if (m_show)
        m_show(p);
    // The reports are already throttled by the job: let the window repaint and take a click
    // on its stop button now.
    QCoreApplication::processEvents();
}

} // namespace zirp
