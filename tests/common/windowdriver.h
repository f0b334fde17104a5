#pragma once
// Small steps for driving any window offscreen the way a user does: show it, type, press
// Enter, click a grid row, read the last prompt, inspect a modal window.
#include "base/ui/prompt.h"
#include <QTableView>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace zirp::test {

inline void showWindow(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitForWindowExposed(&w);
}

inline void pressEnter(QWidget *field)
{
    QTest::keyClick(field, Qt::Key_Return);
}

// QTest::keyClicks knows only ASCII; Hungarian letters are typed as key events carrying their text.
inline void typeInto(QWidget *field, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(field, char(c.unicode()));
        } else {
            const QChar upper = c.toUpper();
            const Qt::Key key = upper.unicode() <= 0xff ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, field, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, key, QString(c), Qt::NoModifier);
        }
    }
}

inline void typeAndEnter(QWidget *field, const QString &text)
{
    typeInto(field, text);
    pressEnter(field);
}

// Clicks a cell of the first visible column of a row, as the user picks a row.
inline void clickRow(QTableView *grid, int row)
{
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Row of the grid whose cell in `column` reads `text`; -1 when none does.
inline int rowWithText(QTableView *grid, int column, const QString &text)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        if (grid->model()->index(r, column).data().toString() == text)
            return r;
    }
    return -1;
}

inline QString lastPrompt()
{
    return prompt::shown().isEmpty() ? QString() : prompt::shown().last().text;
}

// Runs `action`, which opens a modal window, and hands that window to `inspect` once it is up;
// `inspect` must close it.
template <typename Action, typename Inspect>
void withModal(Action action, Inspect inspect)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget(); m && !seen) {
            seen = true;
            poll.stop();
            inspect(m);
        }
    });
    poll.start();
    action();
    poll.stop();
}

} // namespace zirp::test
