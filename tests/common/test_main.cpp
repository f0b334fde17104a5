// One main for every test program: a QApplication on the offscreen platform and the
// prompt service in scripted mode, so no window waits for a person.
#include "base/ui/prompt.h"
#include "base/ui/urlopener.h"
#include "base/engine/report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // The offscreen screen is the smallest laptop screen in use, so windows are tried at the
    // size they must fit.
    QTemporaryDir screenDir;
    const QString screenFile = screenDir.filePath(QStringLiteral("screen.json"));
    QFile f(screenFile);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screenFile));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    zirp::prompt::setScripted(true);
    // Nothing outside the program opens, and previews go nowhere unless a test catches them.
    zirp::setUrlOpener([](const QUrl &) { return false; });
    zirp::report::Report::setPreviewCaptureFile(QString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
