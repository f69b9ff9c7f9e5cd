/*
 * Checks FileTable, the model behind the window's file list, through its public calls and the
 * model signals it emits. Each test fills a table with addMany, changes rows through setProperty,
 * setValues, selection and batch calls, then reads fields back through value and checks the index
 * lookup, the counts and the signals seen by QSignalSpy. Row lookup by path must stay right after
 * removals and clear. Batch tests go beginBatch, then state changes, then endBatch, and check
 * which rows keep their outcome.
 */
#include "bridge/filetable.h"

#include <QSignalSpy>
#include <QtTest>

// The window's list of files: rows found by path after any removal, counts that follow
// every change, and the view told about what changed (and only that).
class TestFileTable : public QObject
{
    Q_OBJECT

private:
    // Paths /music/f0.wav up to f(n-1); removal tests rebuild the list to name rows by their
    // original index.
    static QStringList paths(int n)
    {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << QStringLiteral("/music/f%1.wav").arg(i);
        return list;
    }

    // Reads one field of every row as text, so booleans compare as "true" or "false" and doubles
    // as "12.5".
    static QStringList column(const FileTable &table, const QString &field)
    {
        QStringList values;
        for (int i = 0; i < table.count(); ++i)
            values << table.value(i, field).toString();
        return values;
    }

private slots:
    void addsEachPathOnceWithItsNameAndFolder()
    {
        FileTable table;
        QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
        // The empty path and the second /a/b.wav are dropped, and the relative d.ogg is kept with
        // an empty folder.
        const QStringList added = table.addMany({"/a/b.wav", "", "/a/b.wav", "/c.flac", "d.ogg"});
        QCOMPARE(added, QStringList({"/a/b.wav", "/c.flac", "d.ogg"}));
        QCOMPARE(inserted.count(), 1);   // one insertion for the whole list
        // A path already in the table is neither added nor returned.
        QCOMPARE(table.addMany({"/c.flac"}), QStringList());
        QCOMPARE(column(table, "name"), QStringList({"b.wav", "c.flac", "d.ogg"}));
        QCOMPARE(column(table, "folder"), QStringList({"/a", "/", ""}));
        // Every freshly added row counts as pending.
        QCOMPARE(table.pendingCount(), 3);
        QCOMPARE(table.indexOf("/c.flac"), 1);
        QCOMPARE(table.indexOf("/nowhere.wav"), -1);
    }

    // Removing selected rows: the rows left are found by their paths at their new places,
    // and rows of a running batch stay when asked to.
    void removesSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("keepInBatch");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("runs at both ends and in the middle")
            << QList<int>{0, 1, 3, 5} << false << QStringList{"/music/f2.wav", "/music/f4.wav"};
        // With keepInBatch, the selected batch row f4 stays, f1 is in the batch and stays, and f2
        // was never selected.
        QTest::newRow("batch rows kept (f1 and f4 are in the batch)")
            << QList<int>{0, 1, 3, 4, 5} << true << QStringList{"/music/f1.wav", "/music/f2.wav", "/music/f4.wav"};
        QTest::newRow("nothing selected") << QList<int>{} << false << paths(6);
        QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5} << false << QStringList{};
    }
    void removesSelectedRows()
    {
        QFETCH(QList<int>, selected);
        QFETCH(bool, keepInBatch);
        QFETCH(QStringList, left);
        FileTable table;
        table.addMany(paths(6));
        // Marks f1 and f4 as in the batch; the other paths stay out of it.
        table.beginBatch({"/music/f1.wav", "/music/f4.wav"}, {}, {});
        for (int i : selected)
            table.setProperty(i, "selected", true);
        QCOMPARE(table.selectedCount(), selected.size());
        table.removeSelected(keepInBatch);
        QCOMPARE(column(table, "path"), left);
        QCOMPARE(table.rowCount(), left.size());
        // Each row left must be found at its new position, so the path lookup must be rebuilt
        // after removal.
        for (int i = 0; i < left.size(); ++i)
            QCOMPARE(table.indexOf(left[i]), i);
        // Removed paths must be gone from the lookup, not left pointing at stale rows.
        for (int i : selected) {
            const QString path = paths(6)[i];
            if (!left.contains(path))
                QCOMPARE(table.indexOf(path), -1);
        }
    }

    // Every other row of many: the same rows are left, found at their new places, and the
    // view is told in one reset rather than one removal per row.
    void removesAScatteredSelectionInOneChange()
    {
        FileTable table;
        table.addMany(paths(400));
        // Every even row is selected, 200 separate one-row runs.
        for (int i = 0; i < 400; i += 2)
            table.setProperty(i, "selected", true);
        QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
        table.removeSelected(false);
        // Exactly one signal of either kind is allowed, whichever the table chooses.
        QCOMPARE(removed.count() + reset.count(), 1);
        QCOMPARE(table.count(), 200);
        QCOMPARE(table.selectedCount(), 0);
        for (int i = 0; i < 200; ++i) {
            // Row i now holds f(2i+1): row 0 holds f1 and row 199 holds f399.
            const QString path = QStringLiteral("/music/f%1.wav").arg(2 * i + 1);
            QCOMPARE(table.value(i, "path").toString(), path);
            QCOMPARE(table.indexOf(path), i);
        }
        QCOMPARE(table.indexOf("/music/f0.wav"), -1);
    }

    void selectsRangesEitherWayRound_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("selected");
        // Upward and downward ranges give the same rows, and the whole selection is replaced: rows
        // chosen by selectAll outside the range end up unselected.
        QTest::newRow("downwards") << 1 << 3 << QStringList{"false", "true", "true", "true", "false"};
        QTest::newRow("upwards") << 3 << 1 << QStringList{"false", "true", "true", "true", "false"};
        QTest::newRow("one row") << 4 << 4 << QStringList{"false", "false", "false", "false", "true"};
    }
    void selectsRangesEitherWayRound()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, selected);
        FileTable table;
        table.addMany(paths(5));
        table.selectAll();
        QCOMPARE(table.selectedCount(), 5);
        table.selectRange(from, to);
        QCOMPARE(column(table, "selected"), selected);
        QCOMPARE(table.selectedCount(), selected.count("true"));
    }

    // A change of one field tells the view that field of that row; the counts are told
    // only when they moved, and nothing at all when nothing changed.
    void tellsOnlyWhatChanged()
    {
        FileTable table;
        table.addMany(paths(3));
        QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(&table, &FileTable::sgCountsChanged);
        // Two fields in one call make a single dataChanged from row 1 to row 1 with two roles; the
        // state leaves the pending states, so the counts move from 3 to 2.
        table.setValues(1, {{"progress", 0.5}, {"state", "converting"}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(changed[0][1].toModelIndex().row(), 1);
        QCOMPARE(changed[0][2].value<QVector<int>>().size(), 2);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(table.pendingCount(), 2);

        // Only progress changes, so the view is told but the counts are not.
        table.setValues(1, {{"progress", 0.75}});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(counts.count(), 1);
        // The progress is unchanged, path cannot be set this way, and an unknown field is ignored,
        // so no signal follows.
        table.setValues(1, {{"progress", 0.75}, {"path", "/elsewhere.wav"}, {"noSuchField", 1}});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(table.value(1, "path").toString(), "/music/f1.wav");

        // A row counts as known once it has either a formatText or a formatError.
        table.setValues(2, {{"formatText", "44.1 kHz"}});
        QCOMPARE(table.formatsKnown(), 1);
        table.setValues(0, {{"formatError", "not audio"}});
        QCOMPARE(table.formatsKnown(), 2);
    }

    // Changed settings queue the files done with others, saying where they went; the
    // old settings back, they are done again.
    void requeuesForChangedSettingsAndBack()
    {
        FileTable table;
        table.addMany(paths(3));
        table.setValues(0, {{"state", "done"}, {"written", "/out/f0.wav"}, {"doneWith", "A"}});
        table.setValues(1, {{"state", "done"}, {"written", "/out/f1.wav"}, {"doneWith", "B"}});
        QCOMPARE(table.pendingCount(), 1);

        // Done rows whose doneWith differs from B are queued again, with %1 filled from written;
        // the row done with B stays done, and f2, never done, is not marked requeued.
        table.requeueFor("B", "Converted before into %1.");
        QCOMPARE(column(table, "state"), QStringList({"queued", "done", "queued"}));
        QCOMPARE(table.value(0, "reason").toString(), "Converted before into /out/f0.wav.");
        QCOMPARE(table.value(0, "requeued").toBool(), true);
        QCOMPARE(table.value(2, "requeued").toBool(), false);
        QCOMPARE(table.pendingCount(), 2);

        // With A back, row 0 is done again and its reason cleared, while row 1, done with B, is
        // queued instead.
        table.requeueFor("A", "Converted before into %1.");
        QCOMPARE(column(table, "state"), QStringList({"done", "queued", "queued"}));
        QCOMPARE(table.value(0, "reason").toString(), QString());
        QCOMPARE(table.value(2, "requeued").toBool(), false);
        // The outputs stay remembered as output to input, even for a row queued again.
        QCOMPARE(table.writtenOutputs(),
                 QVariantMap({{"/out/f0.wav", "/music/f0.wav"}, {"/out/f1.wav", "/music/f1.wav"}}));
    }

    // A batch clears the last outcome of its rows and marks the skipped ones; at its end,
    // rows that never got an outcome wait again, and the others keep theirs.
    void startsAndEndsABatch()
    {
        FileTable table;
        table.addMany(paths(4));
        table.setValues(0, {{"duration", 12.5}, {"state", "failed"}, {"reason", "bad header"}, {"clipped", 3}});
        table.setValues(3, {{"inBatch", true}, {"state", "cancelled"}});
        QCOMPARE(table.failedCount(), 1);
        // f1's duration is unknown: it weighs as the mean of the known ones.
        const double total = table.beginBatch({"/music/f0.wav", "/music/f1.wav", "/music/gone.wav"},
                                              {"/music/f2.wav"}, {"the output exists"});
        QCOMPARE(total, 25.0);
        // The skipped row and the row outside the batch weigh 0, and f3 keeps its cancelled state.
        QCOMPARE(column(table, "weight"), QStringList({"12.5", "12.5", "0", "0"}));
        QCOMPARE(column(table, "state"), QStringList({"queued", "queued", "skipped", "cancelled"}));
        QCOMPARE(column(table, "inBatch"), QStringList({"true", "true", "false", "false"}));
        QCOMPARE(column(table, "reason"), QStringList({"", "", "the output exists", ""}));
        // The last batch's clip count is reset to -1 for rows starting again.
        QCOMPARE(table.value(0, "clipped").toLongLong(), -1);
        QCOMPARE(table.failedCount(), 0);

        table.setValues(0, {{"state", "done"}, {"progress", 1.0}});
        table.setValues(1, {{"state", "converting"}, {"progress", 0.4}});
        // The failed count follows the state both ways within a batch.
        table.setValues(1, {{"state", "failed"}});
        QCOMPARE(table.failedCount(), 1);
        table.setValues(1, {{"state", "converting"}, {"progress", 0.4}});
        QCOMPARE(table.failedCount(), 0);
        table.endBatch();
        // endBatch sends the still-converting f1 back to queued with its progress reset, while
        // done, skipped and cancelled rows keep their state.
        QCOMPARE(column(table, "state"), QStringList({"done", "queued", "skipped", "cancelled"}));
        QCOMPARE(table.value(1, "progress").toDouble(), 0.0);
        QCOMPARE(table.pathsInState("queued"), QStringList({"/music/f1.wav"}));
        // Pending covers queued, skipped and cancelled rows, but not done ones.
        QCOMPARE(table.pendingPaths(), QStringList({"/music/f1.wav", "/music/f2.wav", "/music/f3.wav"}));
        QCOMPARE(table.firstIndexOf("skipped"), 2);
    }

    void weighsFilesByDuration_data()
    {
        QTest::addColumn<QVector<double>>("durations");
        QTest::addColumn<QVector<double>>("weights");
        QTest::newRow("known durations weigh as themselves") << QVector<double>{60, 5400} << QVector<double>{60, 5400};
        // Mean of the known 100 and 300 is 200.
        QTest::newRow("unknown weighs as the mean of the known")
            << QVector<double>{100, -1, 300} << QVector<double>{100, 200, 300};
        QTest::newRow("nothing known: all weigh one") << QVector<double>{-1, -1} << QVector<double>{1, 1};
        QTest::newRow("all silent instants: all weigh one") << QVector<double>{0, 0} << QVector<double>{1, 1};
        // A zero duration next to 1000 weighs 0.5 rather than 0, while all zeros weigh one each.
        QTest::newRow("an empty file still weighs a little") << QVector<double>{0, 1000} << QVector<double>{0.5, 1000};
        QTest::newRow("empty batch") << QVector<double>{} << QVector<double>{};
    }
    void weighsFilesByDuration()
    {
        QFETCH(QVector<double>, durations);
        QFETCH(QVector<double>, weights);
        QCOMPARE(batchWeights(durations), weights);
    }

    // Only the files still to convert count: a converted one is not converted again, so
    // its output name cannot land on another input.
    void findsAnInputAnOutputWouldOverwrite()
    {
        FileTable table;
        table.addMany({"/in/song.wav", "/in/song-x.wav"});
        // With no output folder, outputs land beside their inputs: song.wav would write
        // song-x.wav, which is itself an input, so both are named.
        QCOMPARE(table.overwrittenInput(QString(), "-x"), QStringList({"/in/song.wav", "/in/song-x.wav"}));
        QCOMPARE(table.overwrittenInput("/out", "-x"), QStringList());
        // Once song.wav is done it is no longer converted, so no clash is reported.
        table.setValues(0, {{"state", "done"}});
        QCOMPARE(table.overwrittenInput(QString(), "-x"), QStringList());
    }

    void clearForgetsEveryRow()
    {
        FileTable table;
        table.addMany(paths(50));
        table.selectAll();
        QSignalSpy counts(&table, &FileTable::sgCountsChanged);
        table.clear();
        // At least one counts signal must follow, however the table reports the clear.
        QVERIFY(counts.count() >= 1);
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.selectedCount(), 0);
        QCOMPARE(table.pendingCount(), 0);
        QCOMPARE(table.indexOf("/music/f3.wav"), -1);
        // Asking for a row that no longer exists gives an empty map.
        QCOMPARE(table.get(0), QVariantMap());
        QCOMPARE(table.addMany({"/music/f3.wav"}), QStringList({"/music/f3.wav"}));
        // A cleared path can be added again and is found at row 0.
        QCOMPARE(table.indexOf("/music/f3.wav"), 0);
    }
};

QTEST_MAIN(TestFileTable)
#include "tst_filetable.moc"
