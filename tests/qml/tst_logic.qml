import QtQuick 2.15
import QtTest 1.15
import "../../qml/Logic.js" as Logic

// The window's pure functions: what it accepts, what it shows.
TestCase {
    name: "Logic"

    function test_parseRate_data() {
        return [
            { tag: "plain hertz", text: "44100", hz: 44100 },
            { tag: "with unit and spaces", text: " 48000 Hz ", hz: 48000 },
            { tag: "kilohertz with decimals", text: "44.1 kHz", hz: 44100 },
            { tag: "short k form", text: "22.05k", hz: 22050 },
            { tag: "zero is a number (refused later)", text: "0", hz: 0 },
            { tag: "fraction of a hertz", text: "44.1", hz: NaN },
            { tag: "kilohertz giving a fraction of a hertz", text: "44.1005k", hz: NaN },
            { tag: "words", text: "fast", hz: NaN },
            { tag: "empty", text: "", hz: NaN },
            { tag: "negative", text: "-8000", hz: NaN }
        ];
    }
    function test_parseRate(row) {
        var hz = Logic.parseRate(row.text);
        if (isNaN(row.hz))
            verify(isNaN(hz), "expected no rate, got " + hz);
        else
            compare(hz, row.hz);
    }

    // Every value the converter refuses must be caught here, and its edges accepted.
    function test_targetError_data() {
        return [
            { tag: "CD", rate: 44100, channels: 2, bits: 16, suffix: "-x", refused: "" },
            { tag: "lowest rate", rate: 1, channels: 1, bits: 8, suffix: "", refused: "" },
            { tag: "highest rate, most channels", rate: 768000, channels: 64, bits: 32, suffix: "", refused: "" },
            { tag: "rate zero", rate: 0, channels: 2, bits: 16, suffix: "", refused: "sample rate" },
            { tag: "rate above the limit", rate: 768001, channels: 2, bits: 16, suffix: "", refused: "sample rate" },
            { tag: "rate not a number", rate: NaN, channels: 2, bits: 16, suffix: "", refused: "sample rate" },
            { tag: "no channels", rate: 44100, channels: 0, bits: 16, suffix: "", refused: "channel" },
            { tag: "too many channels", rate: 44100, channels: 65, bits: 16, suffix: "", refused: "channel" },
            { tag: "12-bit", rate: 44100, channels: 2, bits: 12, suffix: "", refused: "bit depth" },
            { tag: "suffix with a folder in it", rate: 44100, channels: 2, bits: 16, suffix: "x/y", refused: "suffix" }
        ];
    }
    function test_targetError(row) {
        var limits = { maxRate: _data.maxSampleRate, maxChannels: _data.maxChannels, allowedBits: _data.allowedBits };
        var error = Logic.targetError(row.rate, row.channels, row.bits, row.suffix, limits);
        if (row.refused === "")
            compare(error, "");
        else
            verify(error.toLowerCase().indexOf(row.refused) >= 0, "unexpected reason: " + error);
    }

    function test_presets_round_trip() {
        for (var i = 0; i < Logic.presets.length; ++i) {
            var p = Logic.presets[i];
            compare(Logic.presetKeyFor(p.rate, p.channels, p.bits), p.key);
        }
        compare(Logic.presetKeyFor(44100, 2, 24), "custom");
    }

    function test_summaryText_data() {
        return [
            { tag: "all converted", counts: { converted: 12, failed: 0, cancelled: 0, skipped: 0 }, text: "12 converted" },
            { tag: "every outcome", counts: { converted: 12, failed: 1, cancelled: 2, skipped: 0 },
              text: "12 converted, 1 failed, 2 cancelled" },
            { tag: "nothing converted", counts: { converted: 0, failed: 0, cancelled: 3, skipped: 1 },
              text: "0 converted, 3 cancelled, 1 skipped" }
        ];
    }
    function test_summaryText(row) {
        compare(Logic.summaryText(row.counts), row.text);
    }

    function test_formatText_data() {
        return [
            { tag: "CD with duration", format: { rate: 44100, channels: 2, bits: 16, durationSeconds: 187.4 },
              text: "44.1 kHz · stereo · 16-bit · 3:07" },
            { tag: "unknown duration", format: { rate: 8000, channels: 1, bits: 8, durationSeconds: -1 },
              text: "8 kHz · mono · 8-bit" },
            { tag: "over an hour, surround", format: { rate: 22050, channels: 6, bits: 24, durationSeconds: 3723 },
              text: "22.05 kHz · 6 channels · 24-bit · 1:02:03" },
            { tag: "compressed without bit depth", format: { rate: 48000, channels: 2, bits: 0, durationSeconds: 59.6 },
              text: "48 kHz · stereo · 1:00" },
            { tag: "AAC in MP4 decoded by FFmpeg",
              format: { rate: 44100, channels: 2, bits: 0, durationSeconds: 192, viaFfmpeg: true, encoding: "AAC", fileType: "MP4" },
              text: "AAC in MP4 · 44.1 kHz · stereo · 3:12" },
            { tag: "a bare MP3 stream decoded by FFmpeg",
              format: { rate: 48000, channels: 1, bits: 0, durationSeconds: 5, viaFfmpeg: true, encoding: "MP3", fileType: "" },
              text: "MP3 · 48 kHz · mono · 0:05" },
            { tag: "a file libsox reads keeps its plain line",
              format: { rate: 44100, channels: 2, bits: 16, durationSeconds: 1, viaFfmpeg: false, encoding: "FLAC", fileType: "flac" },
              text: "44.1 kHz · stereo · 16-bit · 0:01" }
        ];
    }
    function test_formatText(row) {
        compare(Logic.formatText(row.format), row.text);
    }

    function test_overallFraction_data() {
        return [
            { tag: "nothing started", total: 4, finished: 0, running: [], value: 0 },
            { tag: "inside the first file", total: 4, finished: 0, running: [0.5], value: 0.125 },
            { tag: "two files in parallel", total: 4, finished: 1, running: [0.5, 0.5], value: 0.5 },
            { tag: "bad fractions are clamped", total: 2, finished: 1, running: [7], value: 1 },
            { tag: "empty batch", total: 0, finished: 0, running: [], value: 0 }
        ];
    }
    function test_overallFraction(row) {
        compare(Logic.overallFraction(row.total, row.finished, row.running), row.value);
    }

    function test_paths_data() {
        return [
            { tag: "ordinary", path: "/music/a b/song.flac", name: "song.flac", folder: "/music/a b" },
            { tag: "in the root", path: "/song.wav", name: "song.wav", folder: "/" },
            { tag: "comma in the name", path: "/m/a, b.wav", name: "a, b.wav", folder: "/m" }
        ];
    }
    function test_paths(row) {
        compare(Logic.fileName(row.path), row.name);
        compare(Logic.folderOf(row.path), row.folder);
    }

    function test_weighted_overallFraction() {
        fuzzyCompare(Logic.overallFraction(5520, 60, [0.2], [5400]), (60 + 1080) / 5520, 1e-12);
        compare(Logic.overallFraction(10, 4, [2], [5]), 0.9);
    }
}
