/*
 * Turns the audio library's error texts for one input into a single sentence for the user.
 * plainFailureReason names the format from the library's file type, or else from the extension,
 * through formatNameOf. It strips each text to its detail with detailOf, then tries kRules in
 * order against every detail of the failure's stage. The first match builds the sentence, and a
 * fallback for each stage covers no match. codecName turns captured codec codes into the names
 * people know.
 */
#include "audio/failurereason.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

// What a rule says about the file, given the subject ("This WAV file") and what the
// library's text held.
using Sentence = QString (*)(const QString &subject, const QString &format, const QString &extension,
                             const QRegularExpressionMatch &match);

// One translation: a pattern that, when found in a library text at the given stage, yields a
// sentence.
struct Rule
{
    // A rule is skipped unless this equals the context's stage, so opening texts and decoding
    // texts never share a sentence.
    FailureContext::Stage stage;
    // Compiled as a Qt regular expression and searched unanchored anywhere in the detail; its
    // capture groups reach the sentence through the match.
    const char *pattern;   // matched against each of the library's texts
    Sentence sentence;
};

// The codecs of AIFF-C and WAV by the names users know them by.
QString codecName(const QString &code)
{
    // Codes are looked up exactly as written, so each case variant needs its own entry, as ulaw
    // and ULAW have.
    static const QHash<QString, QString> names{
        {"ulaw", "µ-law"}, {"ULAW", "µ-law"}, {"alaw", "A-law"}, {"ALAW", "A-law"},
        {"ima4", "IMA ADPCM"}, {"GSM", "GSM"}, {"MAC3", "MACE 3:1"}, {"MAC6", "MACE 6:1"},
        {"sowt", "little-endian PCM"}, {"Qclp", "QCELP"}, {"QDMC", "QDesign"}, {"QDM2", "QDesign 2"}};
    const QString trimmed = code.trimmed();
    // An unknown code comes back trimmed but otherwise as given, so a code of DWVW reads as DWVW
    // in the sentence.
    return names.value(trimmed, trimmed);
}

// Ordered from the most specific text to the most general within each stage, because
// plainFailureReason takes the first rule that matches. Moving a broad pattern such as EOF or
// header not found above a narrow one would hide the narrow sentence.
const Rule kRules[] = {
    {FailureContext::Opening, "no handler for file extension",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" is in a format that cannot be read.");
     }},
    {FailureContext::Opening, "can't determine type of file",
     [](const QString &, const QString &, const QString &, const QRegularExpressionMatch &) {
         // The subject is not used: this sentence names no format.
         return QStringLiteral("This file is not in an audio format that can be recognised.");
     }},
    {FailureContext::Opening, "No such file or directory",
     [](const QString &, const QString &, const QString &, const QRegularExpressionMatch &) {
         return QStringLiteral("The file no longer exists.");
     }},
    {FailureContext::Opening, "Permission denied",
     [](const QString &, const QString &, const QString &, const QRegularExpressionMatch &) {
         return QStringLiteral("You do not have permission to read this file.");
     }},
    {FailureContext::Opening, "Unsupported AIFC compression type `([^']*)'",
     [](const QString &, const QString &, const QString &, const QRegularExpressionMatch &m) {
         return QStringLiteral("This AIFF-C file is compressed with %1, which cannot be decoded.")
             .arg(codecName(m.captured(1)));
     }},
    {FailureContext::Opening, "encoding `([^']*)' is not supported",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &m) {
         return subject + QStringLiteral(" is compressed with %1, which cannot be decoded.")
                              .arg(codecName(m.captured(1)));
     }},
    {FailureContext::Opening, "Unknown WAV file encoding \\(type ([0-9a-fA-F]+)\\)",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &m) {
         // The captured hex code is upper-cased, so type 1a reads as format code 0x1A.
         return subject + QStringLiteral(" uses an audio encoding that is not known (format code 0x%1), "
                                         "so it cannot be decoded.").arg(m.captured(1).toUpper());
     }},
    {FailureContext::Opening, "Microsoft Official Unknown",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" does not say how its audio is encoded: its header is damaged "
                                         "or cut short.");
     }},
    {FailureContext::Opening, "format\\[([^\\]]+)\\]",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &m) {
         // The bracketed capture is the compression name as the library printed it; it does not
         // pass through codecName.
         return subject + QStringLiteral(" is compressed with %1, but the description of that "
                                         "compression in its header is damaged.").arg(m.captured(1));
     }},
    {FailureContext::Opening, "fmt chunk is too short|chunk fmt not found|fmt chunk",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" is damaged: the part of its header that describes the audio "
                                         "is missing or cut short.");
     }},
    {FailureContext::Opening, "[Cc]ould not find data chunk|no data chunk",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" holds no audio: it is damaged or cut short.");
     }},
    {FailureContext::Opening, "sampling rate was not specified|sample rate (is )?zero",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" declares a sample rate of 0 Hz, so its audio cannot be played.");
     }},
    {FailureContext::Opening, "[Cc]hannel count is zero|channels? (was|were) not specified",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" declares 0 channels, so it holds no audio.");
     }},
    {FailureContext::Opening, "don't understand .* size|data size|bits per sample",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" declares a sample size that cannot be decoded.");
     }},
    {FailureContext::Opening, "not an Ogg Vorbis",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" holds no Vorbis audio that can be decoded.");
     }},
    {FailureContext::Opening, "RIFF header not found|header not found|not an? [A-Za-z0-9]+ file|bad magic",
     [](const QString &subject, const QString &format, const QString &extension, const QRegularExpressionMatch &) {
         // Here format and extension are the format named by the file's extension and the
         // extension itself, not the subject's format. For song.mp3 this reads: This file is not
         // really in MP3 format, although its name ends in .mp3. An extension with no format name
         // gives the generic sentence.
         if (format.isEmpty() || extension.isEmpty())
             return subject + QStringLiteral(" is not an audio file that can be read.");
         return QStringLiteral("This file is not really in %1 format, although its name ends in .%2.")
             .arg(format, extension);
     }},
    {FailureContext::Opening, "FLAC ERROR whilst decoding metadata",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" has a damaged or cut-short header.");
     }},
    {FailureContext::Opening, "EOF|end of file",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" is cut short: it ends inside its header.");
     }},
    {FailureContext::Opening, "MAD lost sync|lost sync",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" holds no MPEG audio that can be decoded.");
     }},
    {FailureContext::Decoding, "Input/output error",
     [](const QString &, const QString &, const QString &, const QRegularExpressionMatch &) {
         return QStringLiteral("The file could not be read from its disk (input/output error).");
     }},
    {FailureContext::Decoding, "LOST_SYNC|BAD_HEADER|CRC_MISMATCH|UNPARSEABLE|lost sync|corrupt",
     [](const QString &subject, const QString &, const QString &, const QRegularExpressionMatch &) {
         return subject + QStringLiteral(" is damaged: part of its audio cannot be decoded.");
     }},
};

// The library's text without the file name it quotes and without the lead-in that says
// only that the file could not be opened.
QString detailOf(const QString &message)
{
    // Only the leading open-failure phrase and its quoted name are removed, so can't open input
    // file `/x/a.wav': No such file or directory becomes No such file or directory.
    static const QRegularExpression leadIn(
        QStringLiteral("^(can't open input file|bad input format for file) `.*': ?"));
    // Only back-quoted text that holds a slash counts as a path, so quoted codec codes such as
    // `ima4' survive for the capture rules.
    static const QRegularExpression quotedName(QStringLiteral("`[^']*/[^']*'"));
    QString detail = message;
    detail.remove(leadIn);
    detail.remove(quotedName);
    return detail.trimmed();
}

} // namespace

QString formatNameOf(const QString &typeOrExtension)
{
    static const QHash<QString, QString> names{
        {"wav", "WAV"}, {"wavpcm", "WAV"}, {"wave", "WAV"}, {"aiff", "AIFF"}, {"aif", "AIFF"},
        {"aifc", "AIFF-C"}, {"aiffc", "AIFF-C"}, {"flac", "FLAC"}, {"mp3", "MP3"}, {"mp2", "MP2"},
        {"mp1", "MP1"}, {"ogg", "Ogg"}, {"oga", "Ogg"}, {"vorbis", "Ogg Vorbis"}, {"opus", "Opus"},
        {"m4a", "M4A"}, {"mp4", "MP4"}, {"aac", "AAC"}, {"caf", "CAF"}, {"au", "AU"}, {"snd", "AU"},
        {"voc", "VOC"}, {"w64", "Wave64"}, {"rf64", "RF64"}, {"wma", "WMA"}, {"webm", "WebM"},
        {"mka", "Matroska"}, {"mkv", "Matroska"}, {"spx", "Speex"}, {"shn", "Shorten"},
        {"wv", "WavPack"}, {"ape", "Monkey's Audio"}, {"amr", "AMR"}, {"8svx", "8SVX"},
        {"avr", "AVR"}, {"sph", "SPHERE"}, {"gsm", "GSM"}, {"mod", "MOD"}};
    // Case and surrounding spaces are ignored, and empty input gives an empty name.
    const QString key = typeOrExtension.trimmed().toLower();
    if (key.isEmpty())
        return {};
    const auto known = names.constFind(key);
    if (known != names.constEnd())
        return *known;
    // An unknown key of one to five lowercase letters or digits is shown upper-cased, so xyz
    // becomes XYZ. Anything longer, or with other characters, gives an empty name.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
    return plain.match(key).hasMatch() ? key.toUpper() : QString();
}

QString plainFailureReason(const FailureContext &context)
{
    // QFileInfo's suffix is what follows the last dot. It is lowered so that it matches the
    // table's keys; a name with no dot gives an empty extension.
    const QString extension = QFileInfo(context.inputPath).suffix().toLower();
    // The type the library recognised wins over the name's extension, which is only the fallback.
    QString format = formatNameOf(context.fileType);
    if (format.isEmpty())
        format = formatNameOf(extension);
    // Kept apart from format so that the missing-header rule can set the name's claim against the
    // content.
    const QString extensionFormat = formatNameOf(extension);
    // For example This FLAC file, or This file when neither the type nor the extension gives a
    // name.
    const QString subject = format.isEmpty() ? QStringLiteral("This file")
                                             : QStringLiteral("This %1 file").arg(format);

    QStringList details;
    for (const QString &message : context.messages) {
        const QString detail = detailOf(message);
        // A text that was nothing but the lead-in and the path adds no detail.
        if (!detail.isEmpty())
            details << detail;
    }
    // The first rule that fits any of the texts: rules come from the most telling to the
    // most general, and the library's earlier texts tend to be the more precise ones.
    for (const Rule &rule : kRules) {
        if (rule.stage != context.stage)
            continue;
        const QRegularExpression pattern(QString::fromUtf8(rule.pattern));
        for (const QString &detail : details) {
            const QRegularExpressionMatch match = pattern.match(detail);
            if (match.hasMatch())
                return rule.sentence(subject, extensionFormat, extension, match);
        }
    }
    // No rule matched: a decoding failure says only that the audio ends early or is damaged.
    if (context.stage == FailureContext::Decoding)
        return subject + QStringLiteral(" ends early or its audio is damaged.");
    // An opening failure with no known format cannot say which format it failed to read.
    if (format.isEmpty())
        return QStringLiteral("This file is not an audio file that can be read.");
    // For example: This WAV file cannot be read: it is damaged, or it uses a form of WAV that
    // cannot be decoded.
    return subject + QStringLiteral(" cannot be read: it is damaged, or it uses a form of %1 that "
                                    "cannot be decoded.").arg(format);
}
