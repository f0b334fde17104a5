// The floors of the source tree: includes run shell -> areas -> data -> base, the rules never
// include a window, and no two areas need each other.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <functional>

namespace {

struct Include {
    QString file;     // relative to src/, e.g. "registers/ui/carswindow.cpp"
    QString target;   // as written, e.g. "base/ui/prompt.h"
};

QString folderOf(const QString &path)
{
    return path.section(QLatin1Char('/'), 0, 0);
}

// Windows and painting: files under a ui/ or engine/ folder (zirp_ui).
bool isUi(const QString &path)
{
    static const QRegularExpression ui(QStringLiteral("(^|/)(ui|engine)/"));
    return ui.match(path).hasMatch();
}

QList<Include> projectIncludes()
{
    const QString root = QStringLiteral(ZIRP_SOURCE_DIR "/src/");
    static const QRegularExpression line(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
    QList<Include> out;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = line.globalMatch(text);
        while (m.hasNext()) {
            const QString target = m.next().captured(1);
            if (QFileInfo::exists(root + target))
                out.append({path.mid(root.size()), target});
        }
    }
    return out;
}

// Every folder of src/ between the data layer and the shell.
QStringList areas()
{
    QStringList out = QDir(QStringLiteral(ZIRP_SOURCE_DIR "/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const char *floor : {"base", "data", "shell"})
        out.removeAll(QLatin1String(floor));
    return out;
}

TEST(Layers, TheSourceTreeIsFound)
{
    // Guards the tests below against passing on an empty list.
    EXPECT_GT(projectIncludes().size(), 100);
    EXPECT_TRUE(areas().contains(QStringLiteral("registers")));
}

TEST(Layers, IncludesRunDownward)
{
    // What each floor may include besides itself.
    const QHash<QString, QStringList> allowed{
        {QStringLiteral("base"), {}},
        {QStringLiteral("data"), {QStringLiteral("base")}},
    };
    for (const Include &inc : projectIncludes()) {
        const QString from = folderOf(inc.file);
        const QString to = folderOf(inc.target);
        if (from == to)
            continue;
        EXPECT_NE(to, QStringLiteral("shell")) << inc.file.toStdString() << " includes the shell: "
                                               << inc.target.toStdString();
        if (allowed.contains(from)) {
            EXPECT_TRUE(allowed.value(from).contains(to))
                << inc.file.toStdString() << " reaches up to " << inc.target.toStdString();
        }
    }
}

TEST(Layers, RulesNeverIncludeWindows)
{
    for (const Include &inc : projectIncludes()) {
        if (inc.file == QLatin1String("shell/main.cpp") || inc.file == QLatin1String("shell/fullmain.cpp"))
            continue;  // the entries of the programs linked with the windows (zirpenda-cli is not)
        if (!isUi(inc.file)) {
            EXPECT_FALSE(isUi(inc.target)) << inc.file.toStdString() << " (a rule) includes the window file "
                                           << inc.target.toStdString();
        }
    }
}

TEST(Layers, NoTwoAreasNeedEachOther)
{
    const QStringList kAreas = areas();
    QHash<QString, QSet<QString>> uses;
    QHash<QPair<QString, QString>, QString> example;
    for (const Include &inc : projectIncludes()) {
        const QString from = folderOf(inc.file);
        const QString to = folderOf(inc.target);
        if (from != to && kAreas.contains(from) && kAreas.contains(to)) {
            uses[from].insert(to);
            example.insert({from, to}, inc.file + QStringLiteral(" -> ") + inc.target);
        }
    }
    // Depth-first search; a grey node met again closes a cycle.
    QHash<QString, int> state;  // 0 new, 1 on the path, 2 done
    QStringList path;
    QString cycle;
    std::function<void(const QString &)> visit = [&](const QString &area) {
        state[area] = 1;
        path.append(area);
        for (const QString &next : uses.value(area)) {
            if (!cycle.isEmpty())
                break;
            if (state.value(next) == 1) {
                const QStringList loop = path.mid(path.indexOf(next)) << next;
                for (int i = 0; i + 1 < loop.size(); ++i)
                    cycle += example.value({loop[i], loop[i + 1]}) + QStringLiteral("; ");
            } else if (state.value(next) == 0) {
                visit(next);
            }
        }
        path.removeLast();
        state[area] = 2;
    };
    for (const QString &area : kAreas)
        if (state.value(area) == 0 && cycle.isEmpty())
            visit(area);
    EXPECT_TRUE(cycle.isEmpty()) << "areas include each other: " << cycle.toStdString();
}

} // namespace
