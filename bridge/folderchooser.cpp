#include "bridge/folderchooser.h"

#include <QDir>
#include <QFileDialog>

void chooseFolder(const QString &title, const QString &startFolder,
                  std::function<void(const QString &folder)> chosen)
{
    auto *dialog = new QFileDialog(nullptr, title,
                                   startFolder.isEmpty() ? QDir::homePath() : startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setWindowModality(Qt::ApplicationModal);
    // fileSelected carries selectedFiles(): the highlighted or typed folder, else the
    // browsed one.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen](const QString &folder) { chosen(QDir::cleanPath(folder)); });
    dialog->open();
}
