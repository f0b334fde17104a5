// One main for every test program: a QApplication on the offscreen platform and the
// prompt service in scripted mode, so no window waits for a person.
#include "base/ui/prompt.h"
#include "base/ui/urlopener.h"
#include "reports/engine/report.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zirp::prompt::setScripted(true);
    // Nothing outside the program opens, and previews go nowhere unless a test catches them.
    zirp::setUrlOpener([](const QUrl &) { return false; });
    zirp::report::Report::setPreviewCaptureFile(QString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
