#pragma once

#include <QString>

#include <functional>

// Opens the desktop's folder dialog without waiting for it and hands over the folder the
// user selected: the one highlighted or typed when they accept, not the one being browsed
// (a plain accept in a folder with nothing highlighted gives that folder). Nothing is
// handed over when the dialog is cancelled. The dialog belongs to `window` (when given),
// which gets the keyboard back when the dialog closes. Needs a QApplication.
class QWindow;
void chooseFolder(QWindow *window, const QString &title, const QString &startFolder,
                  std::function<void(const QString &folder)> chosen);
