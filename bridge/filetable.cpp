/*
 * Keeps the window's file list as a vector of rows plus a hash from each path to its row's
 * position, and serves it to QML as a list model whose roles are the row's fields by name. The
 * four counts are cached: a change to one row adjusts them by that row's contribution before and
 * after, and the operations that touch many rows change them in one pass, then recount and send
 * one dataChanged over the span that moved. rowOfPath must always match the rows' positions.
 * addMany appends the new rows and their indexes together, and every removal ends with reindex.
 * beginBatch weighs the batch's rows with batchWeights, and endBatch puts the rows that never got
 * an outcome back in the queue.
 */
#include "bridge/filetable.h"
#include "bridge/freedmemory.h"

#include "core/outputplan.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace {

// The order matters: setValues treats every role below StateRole (path, name, folder) as fixed,
// and get walks PathRole..LastRole, so LastRole must stay the final role.
enum Role {
    PathRole = Qt::UserRole + 1,
    NameRole,
    FolderRole,
    StateRole,
    ProgressRole,
    FormatTextRole,
    FormatErrorRole,
    DurationRole,
    ReasonRole,
    OutputPathRole,
    ClippedRole,
    DitheredRole,
    WarningsRole,
    WrittenRole,
    DoneWithRole,
    RequeuedRole,
    InBatchRole,
    SelectedRole,
    WeightRole,
    LastRole = WeightRole
};

// Built once on the first call, as a function-local static; roleNames, get and roleOf all read
// this one table.
const QHash<int, QByteArray> &names()
{
    static const QHash<int, QByteArray> map{
        {PathRole, "path"},         {NameRole, "name"},           {FolderRole, "folder"},
        {StateRole, "state"},       {ProgressRole, "progress"},   {FormatTextRole, "formatText"},
        {FormatErrorRole, "formatError"}, {DurationRole, "duration"}, {ReasonRole, "reason"},
        {OutputPathRole, "outputPath"}, {ClippedRole, "clipped"}, {DitheredRole, "dithered"},
        {WarningsRole, "warnings"}, {WrittenRole, "written"},     {DoneWithRole, "doneWith"},
        {RequeuedRole, "requeued"}, {InBatchRole, "inBatch"},     {SelectedRole, "selected"},
        {WeightRole, "weight"}};
    return map;
}

// The reverse of names(). A field with no role gives 0, which no role uses, so fieldOf answers an
// empty QVariant and setValues skips the field because 0 is below StateRole.
int roleOf(const QString &field)
{
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (auto it = names().begin(); it != names().end(); ++it)
            m.insert(QString::fromLatin1(it.value()), it.key());
        return m;
    }();
    return map.value(field, 0);
}

// The one mapping from a role to a row member, used by data(), get(), value() and by setValues to
// tell whether a value really changes; an unknown role gives an invalid QVariant.
QVariant fieldOf(const FileTableRow &row, int role)
{
    switch (role) {
    case PathRole: return row.path;
    case NameRole: return row.name;
    case FolderRole: return row.folder;
    case StateRole: return row.state;
    case ProgressRole: return row.progress;
    case FormatTextRole: return row.formatText;
    case FormatErrorRole: return row.formatError;
    case DurationRole: return row.duration;
    case ReasonRole: return row.reason;
    case OutputPathRole: return row.outputPath;
    case ClippedRole: return row.clipped;
    case DitheredRole: return row.dithered;
    case WarningsRole: return row.warnings;
    case WrittenRole: return row.written;
    case DoneWithRole: return row.doneWith;
    case RequeuedRole: return row.requeued;
    case InBatchRole: return row.inBatch;
    case SelectedRole: return row.selected;
    case WeightRole: return row.weight;
    default: return {};
    }
}

// Splits at the last '/' only: "/a/b.wav" gives name "b.wav" and folder "/a", "/b.wav" gives
// folder "/", and "b.wav" gives name "b.wav" with an empty folder.
FileTableRow newRow(const QString &path)
{
    FileTableRow row;
    row.path = path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    row.name = slash >= 0 ? path.mid(slash + 1) : path;
    row.folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
    return row;
}

// Clears what a row's last batch said about it.
void resetOutcome(FileTableRow &row)
{
    row.progress = 0;
    row.reason.clear();
    row.outputPath.clear();
    row.clipped = -1;
    row.dithered = false;
    row.warnings.clear();
    row.requeued = false;
}

} // namespace

// Traced: durations {2, -1, 0} give known 2, sum 2 and mean 1, so the weights are {2, 1, 0.001};
// {-1, -1} gives {1, 1}.
QVector<double> batchWeights(const QVector<double> &durations)
{
    int known = 0;
    double sum = 0;
    for (double d : durations) {
        if (d >= 0) {
            ++known;
            sum += d;
        }
    }
    // Requiring sum > 0 keeps a batch whose known durations are all zero from getting a mean of 0
    // and so a weight of 0 for every file; it falls back to one per file instead.
    const bool anyLength = known > 0 && sum > 0;
    const double mean = anyLength ? sum / known : 1;
    QVector<double> weights;
    weights.reserve(durations.size());
    for (double d : durations) {
        // A silent instant still takes its turn: never weigh a file nothing.
        weights << (anyLength ? (d >= 0 ? std::max(d, mean * 1e-3) : mean) : 1.0);
    }
    return weights;
}

FileTable::FileTable(QObject *parent) : QAbstractListModel(parent)
{
}

// These operators let setValues take one row's old contribution out of the totals and put its new
// one in, without visiting the other rows.
FileTable::Counts &FileTable::Counts::operator+=(const Counts &other)
{
    selected += other.selected;
    pending += other.pending;
    known += other.known;
    failed += other.failed;
    return *this;
}

FileTable::Counts &FileTable::Counts::operator-=(const Counts &other)
{
    selected -= other.selected;
    pending -= other.pending;
    known -= other.known;
    failed -= other.failed;
    return *this;
}

bool FileTable::Counts::operator!=(const Counts &other) const
{
    return selected != other.selected || pending != other.pending || known != other.known
           || failed != other.failed;
}

// Each row adds 0 or 1 to each count; its format counts as known once either the format text or
// the format error is set.
FileTable::Counts FileTable::countsOf(const FileTableRow &row)
{
    Counts c;
    c.selected = row.selected ? 1 : 0;
    c.pending = isPending(row.state) ? 1 : 0;
    c.known = row.formatText.isEmpty() && row.formatError.isEmpty() ? 0 : 1;
    c.failed = row.state == QLatin1String("failed") ? 1 : 0;
    return c;
}

// Every state except done and converting is pending, so queued, failed, cancelled and skipped rows
// all go into the next batch.
bool FileTable::isPending(const QString &state)
{
    return state != QLatin1String("done") && state != QLatin1String("converting");
}

int FileTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FileTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return fieldOf(rows[static_cast<size_t>(index.row())], role);
}

QHash<int, QByteArray> FileTable::roleNames() const
{
    return names();
}

// Duplicates are caught both against the table and within paths, because each path is put into
// rowOfPath with its future index (count() plus the fresh rows so far) before the next path is
// checked. With 10 rows and paths {a, b, a}: a gets 10, b gets 11, and the second a is skipped.
QStringList FileTable::addMany(const QStringList &paths)
{
    QStringList added;
    std::vector<FileTableRow> fresh;
    for (const QString &path : paths) {
        if (path.isEmpty() || rowOfPath.contains(path))
            continue;
        rowOfPath.insert(path, count() + static_cast<int>(fresh.size()));
        fresh.push_back(newRow(path));
        added << path;
    }
    if (fresh.empty())
        return added;
    beginInsertRows(QModelIndex(), count(), count() + static_cast<int>(fresh.size()) - 1);
    rows.insert(rows.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // Fresh rows are queued, unselected and have no format yet, so pending is the only count they
    // raise.
    counts.pending += static_cast<int>(fresh.size());
    endInsertRows();
    emit sgCountsChanged();
    return added;
}

int FileTable::indexOf(const QString &path) const
{
    return rowOfPath.value(path, -1);
}

// Walks every role, so the map holds each field under its role name; an index out of range gives
// an empty map.
QVariantMap FileTable::get(int index) const
{
    QVariantMap map;
    if (index < 0 || index >= count())
        return map;
    for (int role = PathRole; role <= LastRole; ++role)
        map.insert(QString::fromLatin1(names().value(role)), fieldOf(rows[static_cast<size_t>(index)], role));
    return map;
}

QVariant FileTable::value(int index, const QString &field) const
{
    if (index < 0 || index >= count())
        return {};
    return fieldOf(rows[static_cast<size_t>(index)], roleOf(field));
}

// Path, name, folder and weight have no case here, so this never changes them.
void FileTable::setField(FileTableRow &row, int role, const QVariant &value)
{
    switch (role) {
    case StateRole: row.state = value.toString(); break;
    case ProgressRole: row.progress = value.toDouble(); break;
    case FormatTextRole: row.formatText = value.toString(); break;
    case FormatErrorRole: row.formatError = value.toString(); break;
    case DurationRole: row.duration = value.toDouble(); break;
    case ReasonRole: row.reason = value.toString(); break;
    case OutputPathRole: row.outputPath = value.toString(); break;
    case ClippedRole: row.clipped = value.toLongLong(); break;
    case DitheredRole: row.dithered = value.toBool(); break;
    case WarningsRole: row.warnings = value.toString(); break;
    case WrittenRole: row.written = value.toString(); break;
    case DoneWithRole: row.doneWith = value.toString(); break;
    case RequeuedRole: row.requeued = value.toBool(); break;
    case InBatchRole: row.inBatch = value.toBool(); break;
    case SelectedRole: row.selected = value.toBool(); break;
    default: break;
    }
}

// Only the fields whose value really differs are written and reported, so a repeated call costs
// one comparison per field and sends no signal.
void FileTable::setValues(int index, const QVariantMap &values)
{
    if (index < 0 || index >= count())
        return;
    FileTableRow &row = rows[static_cast<size_t>(index)];
    const Counts before = countsOf(row);
    QVector<int> roles;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const int role = roleOf(it.key());
        // The path and the names taken from it never change.
        if (role < StateRole || fieldOf(row, role) == it.value())
            continue;
        setField(row, role, it.value());
        roles << role;
    }
    if (roles.isEmpty())
        return;
    const Counts after = countsOf(row);
    // Taking away the row's old contribution and adding its new one leaves the counts equal to
    // what a full recount would give.
    counts -= before;
    counts += after;
    rowsChanged(index, index, roles);
    if (after != before)
        emit sgCountsChanged();
}

void FileTable::setProperty(int index, const QString &field, const QVariant &value)
{
    setValues(index, {{field, value}});
}

void FileTable::selectOnly(int index)
{
    selectRange(index, index);
}

// Every row is visited, so rows outside lo..hi are deselected. The dataChanged span runs from the
// first to the last row that flipped and may take in unchanged rows between them. On an empty
// table selectAll passes (0, -1), and the loop does nothing.
void FileTable::selectRange(int from, int to)
{
    const int lo = std::min(from, to), hi = std::max(from, to);
    int first = count(), last = -1;
    for (int i = 0; i < count(); ++i) {
        const bool on = i >= lo && i <= hi;
        if (rows[static_cast<size_t>(i)].selected != on) {
            rows[static_cast<size_t>(i)].selected = on;
            first = std::min(first, i);
            last = i;
        }
    }
    if (last < 0)
        return;
    // A full recount is used here because many rows may flip; the view gets one notification for
    // SelectedRole only.
    recount();
    rowsChanged(first, last, {SelectedRole});
}

void FileTable::selectAll()
{
    selectRange(0, count() - 1);
}

void FileTable::removeSelected(bool keepInBatch)
{
    // With keepInBatch, a selected row of the running batch stays, so its later events still find
    // its row.
    const auto gone = [&](const FileTableRow &row) { return row.selected && !(keepInBatch && row.inBatch); };
    // Runs of neighbouring rows to remove.
    int runs = 0;
    // A run starts at a gone row whose predecessor is not gone: a selection of rows 1, 2 and 5
    // makes 2 runs.
    for (int i = 0; i < count(); ++i) {
        if (gone(rows[static_cast<size_t>(i)]) && (i == 0 || !gone(rows[static_cast<size_t>(i - 1)])))
            ++runs;
    }
    if (runs == 0)
        return;
    if (runs > 32) {
        // A scattered selection: one reset costs the view less than thousands of removals.
        beginResetModel();
        rows.erase(std::remove_if(rows.begin(), rows.end(), gone), rows.end());
        endResetModel();
        reindex();
        return;
    }
    // Each run goes out in one removal, from the end so that the indexes still to come
    // stay valid.
    int end = count() - 1;
    while (end >= 0) {
        if (!gone(rows[static_cast<size_t>(end)])) {
            --end;
            continue;
        }
        // Walks back to the first row of this run, so that the whole run goes out in one
        // beginRemoveRows/endRemoveRows pair.
        int begin = end;
        while (begin > 0 && gone(rows[static_cast<size_t>(begin - 1)]))
            --begin;
        beginRemoveRows(QModelIndex(), begin, end);
        rows.erase(rows.begin() + begin, rows.begin() + end + 1);
        endRemoveRows();
        end = begin - 1;
    }
    // The removals shifted positions, so rowOfPath is rebuilt and the counts recomputed;
    // recount(true) always signals, since the row count changed.
    reindex();
}

void FileTable::clear()
{
    beginResetModel();
    // Swapping with empty containers releases their storage, which clear() on a vector would keep.
    std::vector<FileTableRow>().swap(rows);
    QHash<QString, int>().swap(rowOfPath);
    endResetModel();
    recount(true);
    // The rows' strings were many small allocations: hand the freed memory back to the
    // system rather than keep it for rows that may never come. Once the event loop turns,
    // after a collection of the script's garbage, so that what the window's script let go
    // of at the same time (the rows' formats and events it was handed) is freed too.
    QTimer::singleShot(0, this, [this] {
        // qmlEngine gives null when the table was not made by a QML engine; then only the memory
        // is handed back.
        if (QQmlEngine *engine = qmlEngine(this))
            engine->collectGarbage();
        returnFreedMemory();
    });
    // More of it is freed in the moment after (measured: after 100,000 files, a second
    // pass a second later gave back another 4 to 19 MB); the pass itself takes a few ms.
    QTimer::singleShot(1000, this, [] { returnFreedMemory(); });
}

// A linear scan from the top that answers the first row in that state, or -1 when there is none.
int FileTable::firstIndexOf(const QString &state) const
{
    for (int i = 0; i < count(); ++i) {
        if (rows[static_cast<size_t>(i)].state == state)
            return i;
    }
    return -1;
}

QStringList FileTable::pathsInState(const QString &state) const
{
    QStringList paths;
    for (const FileTableRow &row : rows) {
        if (row.state == state)
            paths << row.path;
    }
    return paths;
}

QStringList FileTable::pendingPaths() const
{
    QStringList paths;
    for (const FileTableRow &row : rows) {
        if (isPending(row.state))
            paths << row.path;
    }
    return paths;
}

QStringList FileTable::overwrittenInput(const QString &folder, const QString &suffix) const
{
    // Only pending rows are checked, since those are the inputs a new batch would convert.
    return firstOverwrittenInput(folder, suffix, pendingPaths());
}

// When two rows wrote the same output, the later row's path replaces the earlier one, because a
// map keeps one value per key.
QVariantMap FileTable::writtenOutputs() const
{
    QVariantMap written;
    for (const FileTableRow &row : rows) {
        if (!row.written.isEmpty())
            written.insert(row.written, row.path);
    }
    return written;
}

// Traced with settings "A": a done row whose doneWith is "B" becomes queued and requeued, with its
// output put into the reason. When the settings go back to "B", that row is done again and its
// reason is cleared. Rows the user queued themselves (requeued false) are left alone.
void FileTable::requeueFor(const QString &key, const QString &reason)
{
    int first = count(), last = -1;
    for (int i = 0; i < count(); ++i) {
        FileTableRow &row = rows[static_cast<size_t>(i)];
        if (row.state == QLatin1String("done") && row.doneWith != key) {
            row.state = QStringLiteral("queued");
            row.requeued = true;
            row.reason = reason.arg(row.written);
        } else if (row.state == QLatin1String("queued") && row.requeued && row.doneWith == key) {
            row.state = QStringLiteral("done");
            row.requeued = false;
            row.reason.clear();
        } else {
            continue;
        }
        first = std::min(first, i);
        last = i;
    }
    if (last < 0)
        return;
    recount();
    rowsChanged(first, last, {StateRole, RequeuedRole, ReasonRole});
}

double FileTable::beginBatch(const QStringList &paths, const QStringList &skippedPaths,
                             const QStringList &skippedReasons)
{
    // Clearing every row first is what leaves out of the batch every row that paths does not name.
    for (FileTableRow &row : rows) {
        row.inBatch = false;
        row.weight = 0;
    }
    QVector<int> batchRows;
    QVector<double> durations;
    for (const QString &path : paths) {
        const int i = indexOf(path);
        if (i < 0)
            continue;
        FileTableRow &row = rows[static_cast<size_t>(i)];
        row.state = QStringLiteral("queued");
        row.inBatch = true;
        resetOutcome(row);
        batchRows << i;
        // Durations are gathered in the same order as batchRows, so weights[k] belongs to
        // batchRows[k] in the loop below.
        durations << row.duration;
    }
    const QVector<double> weights = batchWeights(durations);
    double total = 0;
    for (int k = 0; k < batchRows.size(); ++k) {
        rows[static_cast<size_t>(batchRows[k])].weight = weights[k];
        total += weights[k];
    }
    // Skipped rows are not marked inBatch, and a reason missing for an index becomes an empty
    // string through value(k).
    for (int k = 0; k < skippedPaths.size(); ++k) {
        const int i = indexOf(skippedPaths[k]);
        if (i < 0)
            continue;
        FileTableRow &row = rows[static_cast<size_t>(i)];
        row.state = QStringLiteral("skipped");
        resetOutcome(row);
        row.reason = skippedReasons.value(k);
    }
    recount();
    // Rows across the whole table may have changed, so one dataChanged with no roles given covers
    // them all; on an empty table rowsChanged does nothing.
    rowsChanged(0, count() - 1);
    return total;
}

// Done, failed, cancelled and skipped rows keep their outcome, and inBatch stays set on every row.
void FileTable::endBatch()
{
    int first = count(), last = -1;
    for (int i = 0; i < count(); ++i) {
        FileTableRow &row = rows[static_cast<size_t>(i)];
        if (row.inBatch && (row.state == QLatin1String("queued") || row.state == QLatin1String("converting"))) {
            row.state = QStringLiteral("queued");
            row.progress = 0;
            first = std::min(first, i);
            last = i;
        }
    }
    if (last < 0)
        return;
    recount();
    rowsChanged(first, last, {StateRole, ProgressRole});
}

// An O(n) pass over all rows, used after bulk changes; the signal goes out when a count moved or
// when the caller says rows came or went.
void FileTable::recount(bool rowsCameOrWent)
{
    Counts sum;
    for (const FileTableRow &row : rows)
        sum += countsOf(row);
    const bool changed = sum != counts;
    counts = sum;
    if (changed || rowsCameOrWent)
        emit sgCountsChanged();
}

void FileTable::rowsChanged(int first, int last, const QVector<int> &roles)
{
    // The guard stops a signal when nothing changed (first = count(), last = -1) or when the table
    // is empty; an empty roles list tells the view that every role may have changed.
    if (first <= last)
        emit dataChanged(index(first), index(last), roles);
}

void FileTable::reindex()
{
    rowOfPath.clear();
    // Reserving the row count up front lets the hash fill without rehashing.
    rowOfPath.reserve(count());
    for (int i = 0; i < count(); ++i)
        rowOfPath.insert(rows[static_cast<size_t>(i)].path, i);
    recount(true);
}

// Registers FileTable as a type that QML documents can create, under module "VeskTarnel" version
// 1.0.
void registerFileTable()
{
    qmlRegisterType<FileTable>("VeskTarnel", 1, 0, "FileTable");
}
