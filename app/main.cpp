/*
 * Starts the windowed converter. It checks for a display before Qt could abort, sets the
 * application's names and its icon, and builds a Core and the Data object that loads the
 * interface. It then runs the event loop, or exits with status 1 when there is no display or the
 * interface failed to load.
 */
#include "app/displaycheck.h"
#include "bridge/data.h"
#include "bridge/freedmemory.h"
#include "core/core.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    keepFreedMemoryReturnable();
    // Without a display Qt would abort with advice to reinstall; say what is missing instead.
    QStringList arguments;
    // The arguments are collected by hand because the QApplication that would parse them must not
    // exist before the check.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString noDisplay = missingDisplayReason(arguments, QProcessEnvironment::systemEnvironment());
    if (!noDisplay.isEmpty()) {
        std::fputs(qPrintable(noDisplay), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vesk Tarnel Converter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VTC_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vesk-tarnel-converter"));
    // The icon is looked up beside the executable, under qml/.
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/qml/icon.svg");
    QGuiApplication::setWindowIcon(QIcon(icon));

    // core is declared before data, so it is destroyed after the Data object that holds its
    // address.
    Core core;
    Data data(&core, Data::defaultDocument());
    // With no interface loaded there is nothing to show, so the program exits instead of entering
    // an empty event loop.
    if (!data.isLoaded()) {
        std::fprintf(stderr, "vesk-tarnel-converter: cannot load the interface %s\n",
                     qPrintable(data.document().toLocalFile()));
        return 1;
    }
    return app.exec();
}
