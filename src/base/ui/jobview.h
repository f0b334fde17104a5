#pragma once
#include "base/longjob.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QLabel;

namespace zirp {

class StartupScreen;

// The window's side of a long job, for as long as the object lives: every report the job lets
// through is shown (a label's text, the shared progress window's percentage, or the window's
// own function) and the window's events run, so that a stop button can cancel the job.
class JobView {
public:
    explicit JobView(LongJob &job);
    ~JobView();
    JobView(const JobView &) = delete;
    JobView &operator=(const JobView &) = delete;

    JobView &showTextIn(QLabel *label);
    JobView &showShareIn(StartupScreen *screen);
    JobView &showWith(std::function<void(const JobProgress &)> show);
    // Clicking `button` cancels the job; the button is enabled while the view lives.
    JobView &stopWith(QAbstractButton *button);

private:
    void show(const JobProgress &p);

    LongJob &m_job;
    QPointer<QLabel> m_label;
    QPointer<StartupScreen> m_screen;
    std::function<void(const JobProgress &)> m_show;
    QPointer<QAbstractButton> m_stop;
    bool m_stopWasEnabled = false;
    QMetaObject::Connection m_stopConnection;
};

} // namespace zirp
