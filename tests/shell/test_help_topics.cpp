// The help against the program it describes: the main menu's items, the windows' own buttons and
// the topics are read from the program, so an item added later without its help fails here.
#include "common/testdb.h"
#include "base/ui/help.h"
#include "registers/ui/carswindow.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/menuitems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zirp;

namespace {

// Every item of a menu and its submenus, with the submenus themselves.
void collect(const QList<QAction *> &actions, QList<QAction *> *out)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || a->objectName().startsWith(QString(menu::RecentFilePrefix)))
            continue;
        out->append(a);
        if (a->menu())
            collect(a->menu()->actions(), out);
    }
}

QString caption(const QAction *a)
{
    return a->text().remove(u'&').remove(QStringLiteral("...")).trimmed();
}

// Named in the help: quoted as the user sees it, or a section of its own.
bool named(const QString &help, const QString &what)
{
    return help.contains(u'"' + what)
        || QRegularExpression(QStringLiteral("^=== .*") + QRegularExpression::escape(what) + QStringLiteral(".*===$"),
                              QRegularExpression::MultilineOption)
               .match(help)
               .hasMatch();
}

class HelpAgainstTheProgram : public test::DbTest {};

TEST_F(HelpAgainstTheProgram, TheDescriptionNamesEveryMenuItemAndHoldsEveryTopic)
{
    const QString description = HelpWindow::descriptionText();
    MainWindow w;
    QList<QAction *> items;
    collect(w.mainMenu->actions(), &items);
    ASSERT_GE(items.size(), 20);
    for (const QAction *item : items)
        EXPECT_TRUE(named(description, caption(item))) << caption(item).toStdString();
    // A window opened by a button of another window is described too.
    CarsWindow cars;
    EXPECT_TRUE(named(description, cars.odometerButton->text())) << cars.odometerButton->text().toStdString();

    // Each window's topic is its section, word for word (written once).
    for (int i = 0; i < HelpTopicWindow::topicTitles().size(); ++i)
        EXPECT_TRUE(description.contains(HelpTopicWindow::topicText(i).trimmed())) << "topic " << i;
    EXPECT_FALSE(description.contains(QStringLiteral("@topic")));
}

TEST_F(HelpAgainstTheProgram, EveryTopicIsTitledByAMenuItem)
{
    MainWindow w;
    QList<QAction *> items;
    collect(w.mainMenu->actions(), &items);
    QStringList captions;
    for (const QAction *item : items)
        captions << caption(item);
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    for (const QString &title : HelpTopicWindow::topicTitles()) {
        const QRegularExpressionMatch m = quoted.match(title);
        if (!m.hasMatch())
            continue;  // the norm's topic belongs to a field, not to a menu item
        const bool found = std::any_of(captions.cbegin(), captions.cend(),
                                       [&](const QString &c) { return c.startsWith(m.captured(1)); });
        EXPECT_TRUE(found) << title.toStdString();
    }
}

// What the program does now, said where a user looks for it; and what it no longer does, nowhere.
TEST(HelpTexts, StateWhatTheProgramDoesNow)
{
    const struct {
        int topic;
        const char *text;
    } facts[] = {
        {TopicAutomaticBooking, "\"Üzleti arány\""},
        {TopicAutomaticBooking, "nagypéntek (2017-től)"},
        {TopicExport, "\"XLSX\""},
        {TopicExport, "\"A gépjármű km-óra állásait\""},
        {TopicCars, "\"Km-óra állások\""},
        {TopicReports, "\"Ellenőrzés\""},
        {TopicFuelPrices, "\"Beolvasás...\""},
    };
    for (const auto &f : facts)
        EXPECT_TRUE(HelpTopicWindow::topicText(f.topic).contains(QString::fromUtf8(f.text))) << f.text;
    const QRegularExpression oldFormat(QStringLiteral("\\bXLS\\b"));
    EXPECT_FALSE(oldFormat.match(HelpWindow::descriptionText()).hasMatch());
}

} // namespace
