#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <vector>

// One input file of the window and its state in the current or last batch.
struct FileTableRow
{
    QString path;
    QString name;
    QString folder;
    QString state = QStringLiteral("queued");   // queued, converting, done, failed, cancelled, skipped
    double progress = 0;
    QString formatText;
    QString formatError;
    double duration = -1;
    QString reason;
    QString outputPath;
    qint64 clipped = -1;
    bool dithered = false;
    QString warnings;
    QString written;    // the output this window wrote from the file, kept across batches
    QString doneWith;   // the settings it was written with
    bool requeued = false;
    bool inBatch = false;
    bool selected = false;
    double weight = 0;  // its share of the running batch's progress
};

// The weight of each file of a batch in its progress: its duration in seconds; a file
// whose duration is unknown (negative) weighs as the mean of the known ones, an empty one
// a thousandth of that mean, and when no file has a duration, every file weighs one.
QVector<double> batchWeights(const QVector<double> &durations);

// The window's list of files: one row per input path, found by its path, with the counts
// the window shows kept up to date as rows change. The operations that touch many rows at
// once (adding a folder, selecting all, removing, starting a batch, re-queueing after a
// change of settings) run here in one pass with one notification, so that a list of a
// hundred thousand files stays quick to fill, convert and empty. The rows' fields are
// the view's roles, by the same names.
class FileTable : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY sgCountsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY sgCountsChanged)
    // Rows that a batch would convert: neither done nor being converted.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY sgCountsChanged)
    // Rows whose format is known, or known to be unreadable.
    Q_PROPERTY(int formatsKnown READ formatsKnown NOTIFY sgCountsChanged)
    // Rows whose last conversion failed.
    Q_PROPERTY(int failedCount READ failedCount NOTIFY sgCountsChanged)
public:
    explicit FileTable(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows.size()); }
    int selectedCount() const { return counts.selected; }
    int pendingCount() const { return counts.pending; }
    int formatsKnown() const { return counts.known; }
    int failedCount() const { return counts.failed; }

    static bool isPending(const QString &state);

    // Adds the paths not listed yet (nor repeated in paths) as queued rows, in one
    // insertion; answers the paths added.
    Q_INVOKABLE QStringList addMany(const QStringList &paths);
    Q_INVOKABLE int indexOf(const QString &path) const;
    // A copy of a row's fields, by their role names ({} for no such row).
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE QVariant value(int index, const QString &field) const;
    // Sets the named fields of a row (unknown names are ignored); the counts follow.
    Q_INVOKABLE void setValues(int index, const QVariantMap &values);
    Q_INVOKABLE void setProperty(int index, const QString &field, const QVariant &value);

    Q_INVOKABLE void selectOnly(int index);
    // Selects the rows from..to (either way round) and no others.
    Q_INVOKABLE void selectRange(int from, int to);
    Q_INVOKABLE void selectAll();
    // Removes the selected rows, except those of a running batch when keepInBatch.
    Q_INVOKABLE void removeSelected(bool keepInBatch);
    Q_INVOKABLE void clear();

    Q_INVOKABLE int firstIndexOf(const QString &state) const;
    Q_INVOKABLE QStringList pathsInState(const QString &state) const;
    Q_INVOKABLE QStringList pendingPaths() const;
    // An input waiting to be converted whose file an output would be written over, with
    // this folder and suffix, as { the input converted, the input overwritten }; empty
    // when there is none (names only, nothing is read from disk).
    Q_INVOKABLE QStringList overwrittenInput(const QString &folder, const QString &suffix) const;
    // output path -> input path, for the outputs this window wrote from the listed rows.
    Q_INVOKABLE QVariantMap writtenOutputs() const;

    // The settings are now `key`: rows done with other settings are queued again with
    // `reason` (its %1 becomes the output they were written to), and rows queued that way
    // are done again when their settings come back.
    Q_INVOKABLE void requeueFor(const QString &key, const QString &reason);

    // A batch starts over `paths` (queued, in the batch, their last outcome cleared, each
    // weighed by batchWeights) and leaves out `skippedPaths` (skipped, with the reason of
    // the same index); no other row is in it. Answers the batch's total weight.
    Q_INVOKABLE double beginBatch(const QStringList &paths, const QStringList &skippedPaths,
                                        const QStringList &skippedReasons);
    // The batch has ended: its rows that never got an outcome wait again.
    Q_INVOKABLE void endBatch();

signals:
    void sgCountsChanged();

private:
    // The counts over the rows, or what one row adds to them.
    struct Counts
    {
        int selected = 0, pending = 0, known = 0, failed = 0;
        Counts &operator+=(const Counts &other);
        Counts &operator-=(const Counts &other);
        bool operator!=(const Counts &other) const;
    };
    static Counts countsOf(const FileTableRow &row);

    void setField(FileTableRow &row, int role, const QVariant &value);
    // Counts the rows again; tells when a count moved, or always when the rows themselves
    // came or went.
    void recount(bool rowsCameOrWent = false);
    void rowsChanged(int first, int last, const QVector<int> &roles = {});
    void reindex();

    std::vector<FileTableRow> rows;
    QHash<QString, int> rowOfPath;
    Counts counts;
};

// Makes FileTable known to QML documents as "VeskTarnel 1.0".
void registerFileTable();
