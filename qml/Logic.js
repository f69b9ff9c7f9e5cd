.pragma library

// The window's decisions as plain functions: presets, what the converter accepts, the
// command fields, and the texts shown for formats, states and the batch summary.

// The converter's limits come from the program ("limits" below): { maxRate, maxChannels,
// allowedBits }, as the window reads them from _data.
var commonRates = [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000];

var presets = [
    { key: "cd", name: QT_TR_NOOP("CD"), rate: 44100, channels: 2, bits: 16 },
    { key: "telephony", name: QT_TR_NOOP("Telephony"), rate: 8000, channels: 1, bits: 16 },
    { key: "wideband", name: QT_TR_NOOP("Wideband voice"), rate: 16000, channels: 1, bits: 16 },
    { key: "video", name: QT_TR_NOOP("Video"), rate: 48000, channels: 2, bits: 24 },
    { key: "sampler", name: QT_TR_NOOP("Sampler"), rate: 44100, channels: 1, bits: 16 }
];

function presetByKey(key) {
    for (var i = 0; i < presets.length; ++i) {
        if (presets[i].key === key)
            return presets[i];
    }
    return null;
}

// The preset whose values these are, or "custom".
function presetKeyFor(rate, channels, bits) {
    for (var i = 0; i < presets.length; ++i) {
        var p = presets[i];
        if (p.rate === rate && p.channels === channels && p.bits === bits)
            return p.key;
    }
    return "custom";
}

// A typed sample rate: "44100", "44100 Hz", "44.1 kHz" or "44.1k". NaN when it is not a
// whole number of hertz.
function parseRate(text) {
    var t = String(text).trim().toLowerCase();
    var m = /^(\d+)\s*(hz)?$/.exec(t);
    if (m)
        return parseInt(m[1], 10);
    m = /^(\d+(?:\.\d+)?)\s*k(?:hz)?$/.exec(t);
    if (m) {
        var hz = parseFloat(m[1]) * 1000;
        var rounded = Math.round(hz);
        return Math.abs(hz - rounded) < 1e-6 ? rounded : NaN;
    }
    return NaN;
}

function rateError(rate, limits) {
    if (isNaN(rate))
        return qsTr("Type the sample rate as a whole number of hertz, e.g. 44100.");
    if (rate < 1 || rate > limits.maxRate)
        return qsTr("The sample rate must be between 1 and %1 Hz.").arg(limits.maxRate);
    return "";
}

function channelsError(channels, limits) {
    if (isNaN(channels) || channels !== Math.floor(channels) || channels < 1 || channels > limits.maxChannels)
        return qsTr("The channel count must be between 1 and %1.").arg(limits.maxChannels);
    return "";
}

function bitsError(bits, limits) {
    var allowed = limits.allowedBits;
    if (allowed.indexOf(bits) >= 0)
        return "";
    return qsTr("The bit depth must be %1 or %2.").arg(allowed.slice(0, -1).join(", ")).arg(allowed[allowed.length - 1]);
}

// A "/" in the suffix would move the output into another folder.
function suffixError(suffix) {
    return /[\/\\]/.test(suffix) ? qsTr("The suffix cannot contain \"/\" or \"\\\".") : "";
}

// The first reason why this target cannot be started, or "" when it can.
function targetError(rate, channels, bits, suffix, limits) {
    return rateError(rate, limits) || channelsError(channels, limits) || bitsError(bits, limits)
           || suffixError(suffix || "");
}

// The command fields for the converter: word, rate, channels, bits, the unused fifth
// number, output folder ("" = beside each input), suffix, then one input path per field.
function buildFields(rate, channels, bits, outputFolder, suffix, inputPaths) {
    var fields = ["$DoConvert", String(rate), String(channels), String(bits), "0",
                  outputFolder, suffix];
    for (var i = 0; i < inputPaths.length; ++i)
        fields.push(inputPaths[i]);
    return fields;
}

function fileName(path) {
    var i = path.lastIndexOf("/");
    return i >= 0 ? path.substring(i + 1) : path;
}

function folderOf(path) {
    var i = path.lastIndexOf("/");
    if (i < 0)
        return "";
    return i === 0 ? "/" : path.substring(0, i);
}

function channelsText(channels) {
    if (channels === 1)
        return qsTr("mono");
    if (channels === 2)
        return qsTr("stereo");
    return qsTr("%n channel(s)", "", Number(channels) || 0);
}

function rateText(rate) {
    if (rate >= 1000) {
        var k = rate / 1000;
        return (Math.round(k * 1000) / 1000) + " kHz";
    }
    return Math.round(rate) + " Hz";
}

// "3:07", "1:02:03", or "" when unknown.
function durationText(seconds) {
    if (!(seconds >= 0))
        return "";
    var s = Math.round(seconds);
    var h = Math.floor(s / 3600);
    var m = Math.floor((s % 3600) / 60);
    var sec = s % 60;
    var two = function (n) { return (n < 10 ? "0" : "") + n; };
    return h > 0 ? h + ":" + two(m) + ":" + two(sec) : m + ":" + two(sec);
}

// One line for a file's own format: "44.1 kHz · stereo · 16-bit · 3:07". A file that
// FFmpeg decodes is named by its codec and container first ("AAC in MP4 · 44.1 kHz ·
// stereo · 3:12"); lossy codecs have no bit depth.
function formatText(format) {
    var parts = [rateText(format.rate), channelsText(format.channels)];
    if (format.viaFfmpeg && format.encoding)
        parts.unshift(format.fileType ? format.encoding + " in " + format.fileType : format.encoding);
    if (format.bits > 0)
        parts.push(qsTr("%1-bit").arg(format.bits));
    var d = durationText(format.durationSeconds);
    if (d !== "")
        parts.push(d);
    return parts.join(" · ");
}

// The words of a row's state; a converted file with warnings says so.
function rowStateText(state, warnings) {
    return state === "done" && warnings !== "" ? qsTr("Converted with warnings") : stateText(state);
}

function stateText(state) {
    switch (state) {
    case "queued": return qsTr("Queued");
    case "converting": return qsTr("Converting");
    case "done": return qsTr("Done");
    case "failed": return qsTr("Failed");
    case "cancelled": return qsTr("Cancelled");
    case "skipped": return qsTr("Skipped");
    }
    return state;
}

// Why a file whose output name is taken was left out of a batch: a planned output as
// _data.planOutputs gives it.
function skipReason(entry) {
    if (entry.claimedBy !== "")
        return qsTr("Not converted: %1 is the output of %2; choose Keep both to give this file a name of its own.")
               .arg(entry.output).arg(entry.claimedBy);
    return qsTr("Not converted: the output already exists.");
}

// Why the outputs cannot go where they are set to: an input would be written over
// (clash as the file table's overwrittenInput gives it), or "".
function clashText(clash) {
    if (!clash || clash.length < 2)
        return "";
    if (clash[0] === clash[1])
        return qsTr("With this folder and no name suffix, %1 would be written over itself: add a suffix or choose another output folder.")
               .arg(fileName(clash[0]));
    return qsTr("The output of %1 would be written over the input %2: change the suffix or choose another output folder.")
           .arg(fileName(clash[0])).arg(clash[1]);
}

// The last batch as text, one line per file that took part: "name: outcome" with where
// the output went or why it did not, for reading or copying. `model` is the list's model.
function batchLog(model) {
    var lines = [];
    for (var i = 0; i < model.count; ++i) {
        var row = model.get(i);
        if (!row.inBatch && row.state !== "skipped")
            continue;
        var line = row.path + ": " + rowStateText(row.state, row.warnings);
        if (row.state === "done" && row.outputPath !== "")
            line += " -> " + row.outputPath;
        if (row.clipped > 0)
            line += "; " + qsTr("%n sample(s) clipped", "", row.clipped);
        if (row.dithered)
            line += "; " + qsTr("dithered");
        if (row.warnings !== "")
            line += "; " + row.warnings;
        if (row.reason !== "")
            line += ": " + row.reason;
        lines.push(line);
    }
    return lines.join("\n");
}

// "12 converted, 1 failed, 2 cancelled": the converted count always, the others when any;
// "(2 with warnings)" after the converted count when some of them have warnings.
function summaryText(counts, warned) {
    var parts = [warned > 0 ? qsTr("%1 converted (%n with warnings)", "", warned).arg(counts.converted)
                            : qsTr("%1 converted").arg(counts.converted)];
    if (counts.failed > 0)
        parts.push(qsTr("%1 failed").arg(counts.failed));
    if (counts.cancelled > 0)
        parts.push(qsTr("%1 cancelled").arg(counts.cancelled));
    if (counts.skipped > 0)
        parts.push(qsTr("%1 skipped").arg(counts.skipped));
    return parts.join(", ");
}

// The share of a batch that is behind us: finished files count whole, the files being
// converted by their own fraction. With weights, total and finished are sums of weights and
// each running fraction counts with its own weight; without, every file weighs one.
function overallFraction(total, finished, runningFractions, weights) {
    if (total <= 0)
        return 0;
    var sum = finished;
    for (var i = 0; i < runningFractions.length; ++i) {
        var w = weights ? weights[i] : 1;
        sum += w * Math.max(0, Math.min(1, runningFractions[i]));
    }
    return Math.min(1, sum / total);
}

