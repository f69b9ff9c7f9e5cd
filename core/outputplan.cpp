#include "core/outputplan.h"

#include "core/conversioncommand.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Paths are compared as the converter writes them: absolute, without "." or "..".
QString normalised(const QString &path)
{
    // An absolute path (every path of the window) needs no look at the current folder;
    // this runs for each of many thousands of files before a batch.
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QVariantMap PlannedOutput::toMap() const
{
    return {{QStringLiteral("input"), inputPath}, {QStringLiteral("output"), outputPath},
            {QStringLiteral("exists"), exists}, {QStringLiteral("claimedBy"), claimedBy},
            {QStringLiteral("keepBothSuffix"), keepBothSuffix},
            {QStringLiteral("keepBothPath"), keepBothPath}};
}

QString keepBothSuffix(const QString &folder, const QString &suffix, const QString &inputPath,
                       const std::function<bool(const QString &)> &taken)
{
    for (int n = 2;; ++n) {
        const QString candidate = suffix + QStringLiteral(" (%1)").arg(n);
        if (!taken(outputPathFor(folder, candidate, inputPath)))
            return candidate;
    }
}

QStringList firstOverwrittenInput(const QString &folder, const QString &suffix,
                                  const QStringList &inputs)
{
    QHash<QString, QString> byPath;   // normalised input -> input as given
    for (const QString &input : inputs)
        byPath.insert(normalised(input), input);
    for (const QString &input : inputs) {
        const auto hit = byPath.constFind(normalised(outputPathFor(folder, suffix, input)));
        if (hit != byPath.constEnd())
            return {input, hit.value()};
    }
    return {};
}

QVector<PlannedOutput> planOutputs(const QString &folder, const QString &suffix,
                                   const QStringList &inputs,
                                   const QHash<QString, QString> &written,
                                   const std::function<bool(const QString &)> &exists)
{
    // normalised output -> the input that has it: written earlier by this window, or
    // planned for an earlier input of this list (including numbered "keep both" names).
    QHash<QString, QString> claims;
    claims.reserve(written.size() + inputs.size());
    for (auto it = written.begin(); it != written.end(); ++it)
        claims.insert(normalised(it.key()), normalised(it.value()));
    QVector<PlannedOutput> plan;
    plan.reserve(inputs.size());
    for (const QString &input : inputs) {
        PlannedOutput entry;
        entry.inputPath = input;
        entry.outputPath = outputPathFor(folder, suffix, input);
        const QString output = normalised(entry.outputPath);
        const QString self = normalised(input);
        entry.exists = exists(entry.outputPath);
        const auto claim = claims.constFind(output);
        const bool claimed = claim != claims.constEnd();
        if (claimed && claim.value() != self)
            entry.claimedBy = claim.value();
        if (entry.taken()) {
            const auto isTaken = [&](const QString &path) {
                return claims.contains(normalised(path)) || exists(path);
            };
            entry.keepBothSuffix = keepBothSuffix(folder, suffix, input, isTaken);
            entry.keepBothPath = outputPathFor(folder, entry.keepBothSuffix, input);
            claims.insert(normalised(entry.keepBothPath), self);
        }
        // Whatever this input is answered, a later input with the same name must not take
        // it silently.
        if (!claimed)
            claims.insert(output, self);
        plan.append(entry);
    }
    return plan;
}
