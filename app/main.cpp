#include "Banner.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel placeholder(AppBanner());
    placeholder.setWindowTitle(AppBanner());
    placeholder.resize(480, 120);
    placeholder.show();
    return app.exec();
}
