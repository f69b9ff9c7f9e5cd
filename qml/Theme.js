.pragma library

// Colours and sizes shared by the window's parts.

var window = "#f3f5f8";
var card = "#ffffff";
var border = "#dde2e8";
var text = "#1d2330";
var dim = "#5f6b7a";
var faint = "#8a95a3";
var accent = "#2563eb";
var accentSoft = "#e6eefc";
var success = "#15803d";
var successSoft = "#e3f4e8";
var danger = "#c62828";
var dangerSoft = "#fbe7e7";
var warning = "#b45309";
var warningSoft = "#fdf0dc";
var neutralSoft = "#eceff3";
var selection = "#dbe7fd";
var focus = "#3b82f6";
var fieldBorder = "#cbd3dc";

var radius = 8;
var gap = 12;
var padding = 12;

// Text and background colours of a file's state, so that states differ in colour and word.
function stateColors(state) {
    switch (state) {
    case "converting": return { fg: accent, bg: accentSoft };
    case "done": return { fg: success, bg: successSoft };
    case "warned": return { fg: warning, bg: warningSoft };
    case "failed": return { fg: danger, bg: dangerSoft };
    case "cancelled": return { fg: warning, bg: warningSoft };
    }
    return { fg: dim, bg: neutralSoft };
}
