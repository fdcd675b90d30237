#pragma once

#include <QApplication>

// The program's application object. A database failure that a handler lets through is caught
// here, as the event that caused it returns to the event loop: the user sees the engine's
// words in a box and the program goes on.
class VeltraneApplication : public QApplication
{
    Q_OBJECT
public:
    VeltraneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
