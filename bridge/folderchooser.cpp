/*
 * Opens a folder dialog without blocking. The dialog deletes itself when closed and stays above
 * the given window, and that window gets focus back when the dialog finishes. The accepted
 * folder's path is cleaned and passed to the callback. A cancelled dialog emits no fileSelected,
 * so the callback is not called.
 */
#include "bridge/folderchooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QWindow>

void chooseFolder(QWindow *window, const QString &title, const QString &startFolder,
                  std::function<void(const QString &folder)> chosen)
{
    auto *dialog = new QFileDialog(nullptr, title,
                                   startFolder.isEmpty() ? QDir::homePath() : startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (window) {
        // winId() creates the native window, so windowHandle() is non-null when the transient
        // parent is set.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window);
        // The QPointer turns null if the window is destroyed before the dialog finishes.
        QPointer<QWindow> owner(window);
        QObject::connect(dialog, &QDialog::finished, dialog, [owner] {
            if (owner)
                owner->requestActivate();
        });
    }
    // fileSelected carries selectedFiles(): the highlighted or typed folder, else the
    // browsed one.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString &folder) { chosen(QDir::cleanPath(folder)); });
    dialog->open();
}
