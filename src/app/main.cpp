#include "app/app_title.h"
#include "app/artwork/artwork.h"
#include "app/program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane-preview"));
    QApplication::setWindowIcon(artwork::Icon(artwork::Id::AppIcon));
    app::Program program;
    program.Start();
    return QApplication::exec();
}
