#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

// Where the outputs of a list of inputs would go, and which of those names are taken
// before anything is converted: by a file on disk, by an output this window wrote from
// another input, or by an earlier input of the same list (two inputs with one name).
struct PlannedOutput
{
    QString inputPath;
    QString outputPath;
    bool exists = false;     // a file is already there
    // The other input whose conversion this output is (written earlier by this window,
    // or to be written by an earlier input of the list); empty when no other input has it.
    QString claimedBy;
    // For "keep both": the suffix that gives this input a free name of its own beside the
    // taken one ("-cd" -> "-cd (2)"), and that name.
    QString keepBothSuffix;
    QString keepBothPath;

    bool taken() const { return exists || !claimedBy.isEmpty(); }
    // { input, output, exists, claimedBy, keepBothSuffix, keepBothPath }, for the window.
    QVariantMap toMap() const;
};

// One entry per input, in the inputs' order. `written` maps outputs this window wrote to
// the input each came from; `exists` asks the file system (or a test's stand-in).
QVector<PlannedOutput> planOutputs(const QString &folder, const QString &suffix,
                                   const QStringList &inputs,
                                   const QHash<QString, QString> &written,
                                   const std::function<bool(const QString &)> &exists);

// An input of the list whose file an output would be written over (its own, or another
// input's), as { the input converted, the input overwritten }; empty when there is none.
// Names only: nothing is read from disk, so the window can ask as the user types.
QStringList firstOverwrittenInput(const QString &folder, const QString &suffix,
                                  const QStringList &inputs);

// The suffix that names an input's output "<name><suffix> (n).wav" with the smallest n
// from 2 whose path is not taken.
QString keepBothSuffix(const QString &folder, const QString &suffix, const QString &inputPath,
                       const std::function<bool(const QString &)> &taken);
