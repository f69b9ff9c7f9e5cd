import QtQuick 2.15
import "Logic.js" as Logic

// Turns the paths of a dialog or a drop into rows. A name with an audio extension is added
// at once; any other path is asked for both as an audio file (its header) and as a folder
// (its audio files), and whichever answer finds audio adds it. Only when both find nothing
// is the user told.
QtObject {
    id: adder

    property FileModel files
    // Paths asked for both ways, until both answers are in: path -> { isAudio, hasAudio },
    // each undefined until its answer arrives.
    property var probes: ({})
    // A name the converter reads by its extension.
    readonly property var pattern: new RegExp("\\.(" + _data.readableExtensions.map(function (e) {
        return e.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
    }).join("|") + ")$", "i")

    signal sgAdded()
    signal sgNothingFound(string path)
    // Files of one dialog, drop or folder that the list held already.
    signal sgAlreadyListed(int count)

    function addPaths(paths) {
        var already = 0;
        for (var i = 0; i < paths.length; ++i) {
            var path = paths[i];
            if (pattern.test(Logic.fileName(path))) {
                if (!addFile(path))
                    already += 1;
            } else if (files.indexOf(path) >= 0) {
                already += 1;
            } else if (probes[path] === undefined && files.indexOf(path) < 0) {
                probes[path] = { isAudio: undefined, hasAudio: undefined };
                _data.doReadFormat(path);
                _data.doListFolder(path);
            }
        }
        if (already > 0)
            sgAlreadyListed(already);
    }

    // A folder from the folder dialog: only its listing counts.
    function addFolder(path) {
        probes[path] = { isAudio: false, hasAudio: undefined };
        _data.doListFolder(path);
    }

    // Answers whether the file was new to the list.
    function addFile(path) {
        if (!files.add(path))
            return false;
        sgAdded();
        _data.doReadFormat(path);
        return true;
    }

    function formatRead(path, format, error) {
        var probe = probes[path];
        if (probe === undefined) {
            files.setFormat(path, format, error);
            return;
        }
        probe.isAudio = error === "";
        if (probe.isAudio && files.add(path)) {
            sgAdded();
            files.setFormat(path, format, error);
        }
        settle(path);
    }

    // A long listing goes into the list a slice at a time, one slice per turn of the event
    // loop, so that the window keeps drawing and answering while thousands of rows arrive.
    readonly property int sliceSize: 1000
    property var slices: []
    property int slicedAlready: 0

    function nextSlice() {
        var slice = slices.shift();
        slicedAlready += addListed(slice);
        if (slices.length > 0) {
            Qt.callLater(nextSlice);
            return;
        }
        // A new, empty array: the script engine's shift() leaves the taken slices in the
        // old array's storage, which would keep every listed path alive after the rows
        // are gone.
        slices = [];
        if (slicedAlready > 0)
            sgAlreadyListed(slicedAlready);
        slicedAlready = 0;
    }

    // Adds listed paths; answers how many were listed already.
    function addListed(paths) {
        var added = files.addMany(paths);
        if (added.length > 0)
            sgAdded();
        for (var i = 0; i < added.length; ++i)
            _data.doReadFormat(added[i]);
        return paths.length - added.length;
    }

    function folderListed(folder, paths) {
        if (paths.length <= sliceSize) {
            var already = addListed(paths);
            if (already > 0)
                sgAlreadyListed(already);
        } else {
            var idle = slices.length === 0;
            for (var s = 0; s < paths.length; s += sliceSize)
                slices.push(paths.slice(s, s + sliceSize));
            if (idle)
                Qt.callLater(nextSlice);
        }
        var probe = probes[folder];
        if (probe === undefined) {
            if (paths.length === 0)
                sgNothingFound(folder);
            return;
        }
        probe.hasAudio = paths.length > 0;
        settle(folder);
    }

    function settle(path) {
        var probe = probes[path];
        if (probe.isAudio === undefined || probe.hasAudio === undefined)
            return;
        delete probes[path];
        if (!probe.isAudio && !probe.hasAudio)
            sgNothingFound(path);
    }
}
