.pragma library

// The window's decisions as plain functions: presets, what the converter accepts, the
// command fields, and the texts shown for formats, states and the batch summary.

var maxRate = 768000;
var maxChannels = 64;
var allowedBits = [8, 16, 24, 32];
var commonRates = [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000];

var presets = [
    { key: "cd", name: "CD", rate: 44100, channels: 2, bits: 16 },
    { key: "telephony", name: "Telephony", rate: 8000, channels: 1, bits: 16 },
    { key: "wideband", name: "Wideband voice", rate: 16000, channels: 1, bits: 16 },
    { key: "video", name: "Video", rate: 48000, channels: 2, bits: 24 },
    { key: "sampler", name: "Sampler", rate: 44100, channels: 1, bits: 16 }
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

function rateError(rate) {
    if (isNaN(rate))
        return "Type the sample rate as a whole number of hertz, e.g. 44100.";
    if (rate < 1 || rate > maxRate)
        return "The sample rate must be between 1 and " + maxRate + " Hz.";
    return "";
}

function channelsError(channels) {
    if (isNaN(channels) || channels !== Math.floor(channels) || channels < 1 || channels > maxChannels)
        return "The channel count must be between 1 and " + maxChannels + ".";
    return "";
}

function bitsError(bits) {
    return allowedBits.indexOf(bits) >= 0 ? "" : "The bit depth must be 8, 16, 24 or 32.";
}

// A "/" in the suffix would move the output into another folder.
function suffixError(suffix) {
    return /[\/\\]/.test(suffix) ? "The suffix cannot contain \"/\" or \"\\\"." : "";
}

// The first reason why this target cannot be started, or "" when it can.
function targetError(rate, channels, bits, suffix) {
    return rateError(rate) || channelsError(channels) || bitsError(bits) || suffixError(suffix || "");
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
        return "mono";
    if (channels === 2)
        return "stereo";
    return channels + " channels";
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
        parts.push(format.bits + "-bit");
    var d = durationText(format.durationSeconds);
    if (d !== "")
        parts.push(d);
    return parts.join(" · ");
}

function stateText(state) {
    switch (state) {
    case "queued": return "Queued";
    case "converting": return "Converting";
    case "done": return "Done";
    case "failed": return "Failed";
    case "cancelled": return "Cancelled";
    case "skipped": return "Skipped";
    }
    return state;
}

// Whether a row in this state takes part in the next batch.
function isPending(state) {
    return state !== "done" && state !== "converting";
}

function plural(n, one, many) {
    return n + " " + (n === 1 ? one : many);
}

// "12 converted, 1 failed, 2 cancelled": the converted count always, the others when any.
function summaryText(counts) {
    var parts = [counts.converted + " converted"];
    if (counts.failed > 0)
        parts.push(counts.failed + " failed");
    if (counts.cancelled > 0)
        parts.push(counts.cancelled + " cancelled");
    if (counts.skipped > 0)
        parts.push(counts.skipped + " skipped");
    return parts.join(", ");
}

// The share of a batch that is behind us: finished files count whole, the files being
// converted by their own fraction.
function overallFraction(total, finished, runningFractions) {
    if (total <= 0)
        return 0;
    var sum = finished;
    for (var i = 0; i < runningFractions.length; ++i)
        sum += Math.max(0, Math.min(1, runningFractions[i]));
    return Math.min(1, sum / total);
}
