#include "AdminTool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // Knows the program's folder, which says where the files live (--help shows it).
    QCoreApplication app(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return AdminTool::run(ToolIo::console(), args);
}
